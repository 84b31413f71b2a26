// Makes the game's sounds at build time from a recipe: each sound is a list of tones,
// slides, noise bursts and rests, rendered as a 16-bit mono PCM WAV file (32000 Hz) per
// sound; the build then codes every WAV into a .snd sound with wav2snd.
//
// zo_makesounds RECIPE OUTDIR
// Recipe lines ("//" comments and blank lines skipped):
//   sound NAME            starts the sound NAME.wav (letters, digits and '_')
//   tone HZ MS AMP        a sine tone
//   slide HZ0 HZ1 MS AMP  a sine gliding from HZ0 to HZ1
//   noise MS AMP          a burst of white noise
//   rest MS               silence
// HZ 20..16000, MS 1..20000, AMP 0..1; each part fades in and out over 3 ms so that it
// does not click. A malformed line stops the run with its file and line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const int k_rate = 32000;
const double k_pi = 3.14159265358979;

struct recipe {
    std::string name;
    std::vector<int16_t> samples;
};

bool fail(const std::string &path, int line, const std::string &what)
{
    fprintf(stderr, "zo_makesounds: %s:%d: %s\n", path.c_str(), line, what.c_str());
    return false;
}

void put16(std::string &b, uint32_t v)
{
    b.push_back(char(v & 255));
    b.push_back(char(v >> 8 & 255));
}

void put32(std::string &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::string wav(const std::vector<int16_t> &s)
{
    std::string b = "RIFF";
    put32(b, uint32_t(36 + 2 * s.size()));
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, k_rate);
    put32(b, k_rate * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, uint32_t(2 * s.size()));
    for (int16_t v : s)
        put16(b, uint16_t(v));
    return b;
}

// Appends ms of a part whose sample at time t (s) is given by wave, with short fades.
template <class F> void part(recipe &r, double ms, double amp, F wave)
{
    const int n = int(ms * k_rate / 1000.0);
    const int fade = k_rate * 3 / 1000;
    for (int i = 0; i < n; i++) {
        double edge = std::min(1.0, std::min(double(i), double(n - 1 - i)) / fade);
        double v = amp * edge * wave(double(i) / k_rate, double(i) / n);
        r.samples.push_back(int16_t(std::lround(std::max(-1.0, std::min(1.0, v)) * 32000.0)));
    }
}

bool inrange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

bool readrecipes(const std::string &path, std::vector<recipe> *out)
{
    std::ifstream in(path);
    if (!in)
        return fail(path, 0, "cannot be read");
    std::string text;
    int number = 0;
    uint32_t noise = 0x12345678u;
    while (std::getline(in, text)) {
        number++;
        std::istringstream line(text);
        std::string word;
        if (!(line >> word) || word.compare(0, 2, "//") == 0)
            continue;
        double a = 0, b = 0, c = 0, d = 0;
        std::string rest;
        if (word == "sound") {
            std::string name;
            if (!(line >> name) || (line >> rest))
                return fail(path, number, "expected: sound NAME");
            for (char ch : name)
                if (!std::isalnum((unsigned char)ch) && ch != '_')
                    return fail(path, number, "a sound name holds letters, digits and '_'");
            out->push_back({name, {}});
            continue;
        }
        if (out->empty())
            return fail(path, number, "a part before the first sound");
        recipe &r = out->back();
        if (word == "tone") {
            if (!(line >> a >> b >> c) || (line >> rest) || !inrange(a, 20, 16000) ||
                !inrange(b, 1, 20000) || !inrange(c, 0, 1))
                return fail(path, number, "expected: tone HZ MS AMP");
            part(r, b, c, [a](double t, double) { return std::sin(2 * k_pi * a * t); });
        } else if (word == "slide") {
            if (!(line >> a >> b >> c >> d) || (line >> rest) || !inrange(a, 20, 16000) ||
                !inrange(b, 20, 16000) || !inrange(c, 1, 20000) || !inrange(d, 0, 1))
                return fail(path, number, "expected: slide HZ0 HZ1 MS AMP");
            const double seconds = c / 1000.0;
            part(r, c, d, [a, b, seconds](double t, double) {
                // the phase of a frequency moving linearly from a to b
                return std::sin(2 * k_pi * (a * t + (b - a) * t * t / (2 * seconds)));
            });
        } else if (word == "noise") {
            if (!(line >> a >> b) || (line >> rest) || !inrange(a, 1, 20000) || !inrange(b, 0, 1))
                return fail(path, number, "expected: noise MS AMP");
            part(r, a, b, [&noise](double, double) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                return double(noise) / 2147483648.0 - 1.0;
            });
        } else if (word == "rest") {
            if (!(line >> a) || (line >> rest) || !inrange(a, 1, 20000))
                return fail(path, number, "expected: rest MS");
            part(r, a, 0.0, [](double, double) { return 0.0; });
        } else {
            return fail(path, number, "unknown part \"" + word + "\"");
        }
    }
    for (const recipe &r : *out)
        if (r.samples.empty())
            return fail(path, number, "the sound " + r.name + " has no part");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: zo_makesounds RECIPE OUTDIR\n");
        return 1;
    }
    std::vector<recipe> recipes;
    if (!readrecipes(argv[1], &recipes))
        return 2;
    std::error_code error;
    std::filesystem::create_directories(argv[2], error);
    for (const recipe &r : recipes) {
        const std::string path = std::string(argv[2]) + "/" + r.name + ".wav";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!(out << wav(r.samples))) {
            fprintf(stderr, "zo_makesounds: %s: not written\n", path.c_str());
            return 5;
        }
    }
    return 0;
}
