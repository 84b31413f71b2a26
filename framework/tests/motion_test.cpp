// Gesture recognition: rest and activity, recording, the sample step, stretching,
// model distances, and a movement replayed through the remote stand-in that matches
// the model recorded from it.
#include "framework/tests/framework_fixture.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/we_motion.h"
#include "framework/wg_input.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// Collects the names of recognised movements in the order they arrive, repeats included, so a test
// can check both which model won and how often.
class Names : public WEInputDevice::InputEventListener
{
public:
    std::vector<std::string> names;
    void OnEvent(const WEInputDevice::InputEvent &e) override
    {
        // Events of other kinds reach the same listener; the cast gives null for them and they are
        // skipped.
        if (auto *m = dynamic_cast<const WEMotionInterpreter::MotionEvent *>(&e))
            names.push_back(m->mName);
    }
};

// Gives each test a new interpreter with one listener. Models made here with new go to AddModel
// and are not deleted by the tests.
class Motion : public FrameworkTest
{
protected:
    std::unique_ptr<WEMotionInterpreter> motion;
    Names heard;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        motion.reset(new WEMotionInterpreter);
        motion->AddListener(heard);
    }
    void TearDown() override
    {
        // The interpreter goes before the base teardown, and before the listener it was given,
        // which lives until the fixture itself is destroyed.
        motion.reset();
        FrameworkTest::TearDown();
    }
    // Calls the interpreter's handler directly with a null first argument, so a test needs neither
    // a remote nor a script nor a frame.
    void feed(float x, float y, float z)
    {
        motion->OnAccelEvent(WEWiimote::AccelEvent(nullptr, zo_vector3d(x, y, z)));
    }
    // A model of four copies of a curve.
    static WEGestureModel *model(const std::string &name, const WECurve &curve, int copies = 4)
    {
        WEGestureModel *m = new WEGestureModel(name);
        // Four is the smallest number of curves for which Matches() gives a number, hence the
        // default.
        for (int i = 0; i < copies; i++)
            m->mCurves.push_back(curve);
        return m;
    }
    // A straight line of n points: line(32, 1) ends at (31, -31, 15.5). The scale acts on x and y
    // only.
    static WECurve line(int n, float scale)
    {
        WECurve c;
        for (int i = 0; i < n; i++)
            c.push_back(zo_vector3d(scale * (float)i, -scale * (float)i, 0.5f * (float)i));
        return c;
    }
};

TEST_F(Motion, AStillRemoteNeverRecordsAndShakingStartsAfterSevenEvents)
{
    for (int i = 0; i < 50; i++) {
        feed(0, 0, 1);
        ASSERT_FALSE(motion->IsRecording()) << i;
    }
    EXPECT_EQ(motion->GetActivity(), 0);
    // The check comes before each feed, so it is the seventh event that starts the recording, not
    // an earlier one.
    for (int i = 0; i < 7; i++) {
        EXPECT_FALSE(motion->IsRecording()) << i;
        feed(i % 2 ? -6.0f : 6.0f, 6.0f, i % 2 ? 6.0f : -6.0f);
    }
    EXPECT_TRUE(motion->IsRecording());
    // The event that starts the recording also leaves the first sample.
    EXPECT_EQ(motion->GetSamples().size(), 1u);
    for (int i = 0; i < 20; i++)
        feed(i % 2 ? -6.0f : 6.0f, 6.0f, 0);
    EXPECT_EQ(motion->GetActivity(), 10) << "activity stops at 10";
    // back at rest: the movement is dropped once activity falls below 4
    int rests = 0;
    // The bound of 50 keeps the test from hanging should the recording never end.
    while (motion->IsRecording() && rests < 50) {
        feed(0, 0, 1);
        rests++;
    }
    EXPECT_FALSE(motion->IsRecording());
    EXPECT_TRUE(motion->GetSamples().empty());
    EXPECT_TRUE(heard.names.empty()) << "no model, no event";
}

TEST_F(Motion, SamplesWithinTheStepCountAsOne)
{
    for (int i = 0; i < 7; i++)
        feed(9, 9, 9);
    ASSERT_TRUE(motion->IsRecording());
    // the smoothed value converges on (9, 9, 9): later samples differ by less than 0.2
    size_t before = motion->GetSamples().size();
    // Stored one by one, these thirty events would add thirty samples; fewer than twelve may come
    // from the smoothed value's last approach.
    for (int i = 0; i < 30; i++)
        feed(9, 9, 9);
    EXPECT_LT(motion->GetSamples().size(), before + 12u);
    const WECurve &s = motion->GetSamples();
    for (size_t i = 1; i < s.size(); i++) {
        // A new sample needs a change above 0.2 on one axis at least, so a neighbour close on all
        // three must not occur.
        bool near = std::fabs(s[i].x - s[i - 1].x) <= 0.2f &&
                    std::fabs(s[i].y - s[i - 1].y) <= 0.2f &&
                    std::fabs(s[i].z - s[i - 1].z) <= 0.2f;
        EXPECT_FALSE(near) << i;
    }
}

TEST_F(Motion, StretchingSpansEachAxisAndKeepsAFlatOne)
{
    // On x, 0..10 is mapped to -3.4..3.4, so the middle value 5 becomes 0. On z, 2..4 is mapped to
    // the same span. On y there is no range to stretch.
    WECurve c = {{0, 5, 2}, {10, 5, 4}, {5, 5, 3}};
    WEGestureModel::StretchGraph(c);
    EXPECT_FLOAT_EQ(c[0].x, -3.4f);
    EXPECT_FLOAT_EQ(c[1].x, 3.4f);
    EXPECT_FLOAT_EQ(c[2].x, 0.0f);
    EXPECT_EQ(c[0].y, 5.0f) << "a flat axis keeps its raw values";
    EXPECT_FLOAT_EQ(c[0].z, -3.4f);
    // A single point is flat on each axis, so it keeps its values like the flat y above.
    WECurve one = {{7, 8, 9}};
    WEGestureModel::StretchGraph(one);
    EXPECT_EQ(one[0].x, 7.0f);
}

TEST_F(Motion, ModelDistanceAveragesTheBestQuarterAndNeedsFourCurves)
{
    WECurve movement = line(32, 1.0f);
    WEGestureModel::StretchGraph(movement);
    WECurve same = movement, far = movement;
    for (zo_vector3d &p : far)
        p.x += 2.0f;
    WEGestureModel *m = new WEGestureModel("m");
    // A quarter of eight curves is two, and two are exact, so the mean is 0. Averaging all eight
    // would give 6 x 64 / 8 = 48.
    m->mCurves = {far, same, far, far, same, far, far, far};
    EXPECT_EQ(m->Matches(movement), 0.0f) << "the two best of eight are exact";
    m->mCurves = {far, far, far, far};
    // The squared distance 2 x 2 = 4 counts 16 times, although the curve has 32 points.
    EXPECT_FLOAT_EQ(m->Matches(movement), 16 * 4.0f + 0.0f) << "each point 2 apart on x";
    m->mCurves = {same, same, same};
    EXPECT_TRUE(std::isnan(m->Matches(movement))) << "fewer than four curves give no number";
    // The test keeps changing the model through m after handing it over, so the interpreter must
    // not have destroyed it before the end of the test.
    motion->AddModel(m);
    // A model without a usable distance is not chosen: the result is FLT_MAX, as when nothing
    // matches, and no event is sent.
    EXPECT_EQ(motion->Analyze(movement), FLT_MAX);
    EXPECT_TRUE(heard.names.empty());
    // If the empty curve counted as distance 0 it would be the best quarter, one of four, and the
    // result would be 0.
    m->mCurves = {far, far, far, WECurve()};
    EXPECT_FLOAT_EQ(m->Matches(movement), 64.0f) << "an empty curve gives no distance";
    // Four curves are enough by number, but none gives a distance, so there is nothing to average.
    m->mCurves = {WECurve(), WECurve(), WECurve(), WECurve()};
    EXPECT_TRUE(std::isnan(m->Matches(movement)));
    EXPECT_EQ(motion->Analyze(movement), FLT_MAX);
    EXPECT_TRUE(heard.names.empty());
}

TEST_F(Motion, AnalyseNeedsSixteenPointsAndPicksTheBestEnabledModel)
{
    WECurve movement = line(20, 1.0f);
    WEGestureModel::StretchGraph(movement);
    WECurve shifted = movement;
    for (zo_vector3d &p : shifted)
        p.y += 1.0f;
    // One apart on y gives 16 x 1 = 16. The models are added out of name order, so that the winner
    // of the tie below cannot come from the order of insertion.
    motion->AddModel(model("b_near", shifted));
    motion->AddModel(model("c_exact", movement));
    motion->AddModel(model("a_exact_off", movement));
    motion->AddModel(model("a_exact_off", movement)); // replaces the first one
    // One point short of the sixteen that Analyze() needs.
    WECurve fifteen(movement.begin(), movement.begin() + 15);
    EXPECT_EQ(motion->Analyze(fifteen), FLT_MAX);
    EXPECT_TRUE(heard.names.empty());
    EXPECT_EQ(motion->Analyze(movement), 0.0f);
    EXPECT_EQ(heard.names, (std::vector<std::string>{"a_exact_off"})) << "first in name order";
    heard.names.clear();
    // disable the two exact ones: the shifted model still matches under 144
    WEGestureModel *off = model("a_exact_off", movement);
    // Set before AddModel(), which puts this model in the place of the enabled one of the same
    // name.
    off->mEnabled = false;
    motion->AddModel(off);
    WEGestureModel *c = model("c_exact", movement);
    c->mEnabled = false;
    motion->AddModel(c);
    EXPECT_FLOAT_EQ(motion->Analyze(movement), 16.0f);
    EXPECT_EQ(heard.names, (std::vector<std::string>{"b_near"}));
}

// A loop drawn with the remote: one acceleration a frame, then rest.
std::string loopscript(int frames)
{
    std::string s;
    for (int i = 0; i < frames; i++) {
        // One full turn over the frames: with 40 frames each step is 9 degrees, and the first line
        // reads "accel 0 4.000 0.000 2.000".
        float a = 6.2831853f * (float)i / (float)frames;
        char line[96];
        snprintf(line, sizeof line, "accel 0 %.3f %.3f %.3f\n", 4.0 * std::cos(a),
                 4.0 * std::sin(a), 2.0 + std::sin(2.0 * a));
        s += line;
    }
    // at rest the values still change a little, so that every frame sends an event
    for (int i = 0; i < 20; i++)
        s += i % 2 ? "accel 0 0 0 1\n" : "accel 0 0.01 0 1\n";
    return s;
}

TEST_F(Motion, AMovementReplayedAgainstItsOwnModelIsRecognisedOnce)
{
    WGInput::getinstance();
    auto *remote = static_cast<WEWiimote *>(
        WEInputManager::getinstance()->GetDefaultDevice(WEInputDevice::Device::Wiimote));
    const int frames = 40;
    const std::string script = loopscript(frames);

    // first pass: no model, the movement as the interpreter keeps it
    motion->Attach(*remote);
    ASSERT_EQ(sdk_input_parsescript(script.c_str(), "loop"), 0);
    WECurve recorded;
    // The script has 40 + 20 = 60 lines, one a frame, so 62 passes leave two to spare.
    for (int f = 0; f < frames + 22; f++) {
        flush();
        WGInput::Update();
        // Samples are emptied when a movement ends, so a copy is taken on each recording frame;
        // the last copy is the whole movement.
        if (motion->IsRecording())
            recorded = motion->GetSamples();
    }
    // A shorter curve would be refused by Analyze(), and the second pass could then match nothing.
    ASSERT_GE(recorded.size(), 16u);
    EXPECT_FALSE(motion->IsRecording()) << "rest ends the movement";
    WEGestureModel::StretchGraph(recorded);

    // second pass: a fresh interpreter with the loop's model and a line as decoy
    motion.reset(new WEMotionInterpreter);
    // Listener, remote and models belong to one interpreter, so the new one has to be given all of
    // them again.
    motion->AddListener(heard);
    motion->Attach(*remote);
    motion->AddModel(model("loop", recorded));
    WECurve decoy = line(30, 1.0f);
    WEGestureModel::StretchGraph(decoy);
    motion->AddModel(model("line", decoy));
    ASSERT_EQ(sdk_input_parsescript(script.c_str(), "loop"), 0);
    for (int f = 0; f < frames + 22; f++) {
        flush();
        WGInput::Update();
    }
    // Comparing the whole list proves that the loop won over the decoy and that it was reported a
    // single time.
    EXPECT_EQ(heard.names, (std::vector<std::string>{"loop"}));
    EXPECT_FALSE(motion->IsRecording());

    // the decoy alone does not take the loop for a line
    heard.names.clear();
    motion.reset(new WEMotionInterpreter);
    motion->AddListener(heard);
    motion->Attach(*remote);
    motion->AddModel(model("line", decoy));
    ASSERT_EQ(sdk_input_parsescript(script.c_str(), "loop"), 0);
    for (int f = 0; f < frames + 22; f++) {
        flush();
        WGInput::Update();
    }
    EXPECT_TRUE(heard.names.empty());
}

TEST_F(Motion, AMovementThatNeverRestsIsDroppedAtItsLimit)
{
    for (int i = 0; i < 7; i++)
        feed(5, 5, 5);
    ASSERT_TRUE(motion->IsRecording());
    size_t longest = 0;
    for (int i = 0; i < 4200; i++) {
        // The sign flips and the size grows each time (-50, 51, -52), so the smoothed value keeps
        // moving by more than the sample step and the movement never comes to rest.
        feed(i % 2 ? 50.0f + (float)i : -50.0f - (float)i, 3, 3);
        // The size is read after each event, since the samples are gone once the limit has been
        // passed.
        longest = std::max(longest, motion->GetSamples().size());
    }
    EXPECT_EQ(longest, (size_t)WEMotionInterpreter::MaxSamples);
    // The long movement was dropped; what is left can only be a newer and shorter one.
    EXPECT_LT(motion->GetSamples().size(), (size_t)WEMotionInterpreter::MaxSamples);
}

} // namespace
