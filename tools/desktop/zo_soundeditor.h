// The sound editor: one sound shown as a waveform in a toolkit window, played with an
// oscilloscope, edited, converted and generated, loaded and saved in the engine's,
// WAV and plug-in formats, with a play list of sound files.
#pragma once

#include <cstdint>

struct zo_tsound;
struct zo_ttexteditor;

// The editor's output settings and play list, kept for one run.
struct zo_tsoundeditor {
    zo_tsound *sound;         // owned
    zo_ttexteditor *playlist; // one file name a line, null until edited
    int32_t volume;           // 0..255
    int32_t pitch;            // 0..8192
    int32_t panning;          // -255..255
    char info[512];           // the "Info" line
};

// What follows an action: the window test, a new pass at once, or the end of the run.
enum { ZO_SOUNDEDITOR_TEST, ZO_SOUNDEDITOR_REDRAW, ZO_SOUNDEDITOR_QUIT };
// Runs the action of a menu code or of a pressed button of the window.
int32_t zo_soundeditor_action(zo_tsoundeditor *s, struct zo_twbwindow *window, int32_t code);

// The info line: name, rate, channels, frames and bytes.
void zo_soundeditor_info(zo_tsound *sound, char *text);
// "Normalize": the peak asked of the sound module for a factor, 0..65535.
int32_t zo_soundeditor_normalizepeak(float factor);
// "Volume": every sample times the factor, truncated and clamped.
void zo_soundeditor_volume(zo_tsound *sound, float factor);
// "Insert samp", "Delete samp" and "Append sound" at a frame offset; nothing outside
// the sound or for a size of 0.
void zo_soundeditor_insert(zo_tsound *sound, int32_t offset, int32_t frames);
void zo_soundeditor_delete(zo_tsound *sound, int32_t offset, int32_t frames);
void zo_soundeditor_append(zo_tsound *sound, zo_tsound *source, int32_t offset);
// Plays the sound (flags 2 once, 4 looping) with the oscilloscope in the window until
// the voice ends, Escape is typed or the input is over.
void zo_soundeditor_play(zo_tsoundeditor *s, struct zo_twbwindow *window, int32_t flags,
                         int32_t timing);
// The extensions the plug-ins handle, each after a ",", appended to filter (512 bytes).
void zo_soundeditor_pluginfilter(char *filter, int32_t save);
// The frame where the oscilloscope's trace starts: from t, past the positive then the
// negative left samples (the rising zero crossing), never beyond the last frame.
float zo_soundeditor_tracestart(zo_tsound *sound, float t, float step);

zo_tsound *zo_sound_editor(zo_tsound *sound);
zo_tsound *zo_sound_editorload();
void zo_sound_editorsave(zo_tsound *sound);
void zo_sound_editorsaveas(zo_tsound *sound);
