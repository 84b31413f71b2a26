// Gesture recognition: smoothing, rest detection, recording and model matching.
#include "framework/we_motion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{

// Rest is about one unit of gravity; activity moves between 0 and 10 by one a sample.
const float k_restlow = 0.9f;
const float k_resthigh = 1.1f;
const int32_t k_maxactivity = 10;
const int32_t k_startrecording = 6; // above it, a movement starts
const int32_t k_droprecording = 4;  // below it, the movement is dropped
const float k_samplestep = 0.2f;    // closer samples on every axis count as one
const float k_stretch = 3.4f;

bool nearsample(const zo_vector3d &s, const zo_vector3d &last)
{
    return last.x - k_samplestep <= s.x && s.x <= last.x + k_samplestep &&
           last.y - k_samplestep <= s.y && s.y <= last.y + k_samplestep &&
           last.z - k_samplestep <= s.z && s.z <= last.z + k_samplestep;
}

float squared(const zo_vector3d &a, const zo_vector3d &b)
{
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

float WEGestureModel::Matches(const WECurve &curve) const
{
    std::vector<float> sums;
    uint32_t n = (uint32_t)curve.size();
    for (const WECurve &c : mCurves) {
        uint32_t m = (uint32_t)c.size();
        // an empty recorded curve has no point to compare
        if (m == 0 || n == 0)
            continue;
        float sum = 0.0f;
        // The shift by 4 divides by MatchSamples, so the two must change together. A curve of 40
        // points is read at 0, 2, 5, 7 and so on up to 37; one shorter than 16 repeats points.
        for (uint32_t k = 0; k < (uint32_t)MatchSamples; k++)
            sum += squared(c[(k * m) >> 4], curve[(k * n) >> 4]);
        sums.push_back(sum);
    }
    // The quarter counts empty curves too, while sums leaves them out, so the size check below
    // keeps the loop from reading past the end. Eight curves average the best two.
    size_t q = mCurves.size() / 4;
    if (q == 0 || sums.size() < q)
        return std::numeric_limits<float>::quiet_NaN();
    std::sort(sums.begin(), sums.end());
    float best = 0.0f;
    for (size_t i = 0; i < q; i++)
        best += sums[i];
    return best / (float)q;
}

void WEGestureModel::StretchGraph(WECurve &curve)
{
    if (curve.size() < 2)
        return;
    float lo[3] = {curve[0].x, curve[0].y, curve[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
    for (const zo_vector3d &p : curve) {
        const float v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    float scale[3], centre[3];
    for (int a = 0; a < 3; a++) {
        // A flat axis would divide by zero. These bounds give it scale 1 and centre 0, which
        // leaves its values alone.
        if (lo[a] == hi[a]) {
            hi[a] = k_stretch;
            lo[a] = -k_stretch;
        }
        // An axis running from 0 to 2 gets scale 3.4 and centre 1, so 0 lands on -3.4 and 2 on
        // 3.4.
        scale[a] = 2.0f * k_stretch / (hi[a] - lo[a]);
        centre[a] = 0.5f * (hi[a] + lo[a]);
    }
    for (zo_vector3d &p : curve) {
        p.x = (p.x - centre[0]) * scale[0];
        p.y = (p.y - centre[1]) * scale[1];
        p.z = (p.z - centre[2]) * scale[2];
    }
}

WEMotionInterpreter::~WEMotionInterpreter()
{
    // The listener is a member of this object, so the source must forget it before it goes.
    if (mSource)
        mSource->RemoveListener(mListener);
    for (auto &entry : mModels)
        delete entry.second;
}

void WEMotionInterpreter::Attach(WEInputDevice &source)
{
    if (mSource)
        mSource->RemoveListener(mListener);
    mSource = &source;
    source.AddListener(mListener);
}

void WEMotionInterpreter::AddModel(WEGestureModel *model)
{
    if (!model)
        return;
    WEGestureModel *&slot = mModels[model->mName];
    // Adding the same model again must not delete it; for a new name the slot is null and the
    // delete does nothing.
    if (slot != model)
        delete slot;
    slot = model;
}

void WEMotionInterpreter::AccelEventListener::OnEvent(const InputEvent &event)
{
    if (dynamic_cast<const WEWiimote::AccelEvent *>(&event))
        mOwner->OnAccelEvent(event);
}

void WEMotionInterpreter::AccelEventListener::OnSourceDeleted(const WEInputDevice &source)
{
    // Keeps Attach and the destructor from calling into a destroyed device.
    if (mOwner->mSource == &source)
        mOwner->mSource = nullptr;
}

void WEMotionInterpreter::Drop()
{
    mRecording = false;
    mSamples.clear();
}

void WEMotionInterpreter::OnAccelEvent(const WEInputDevice::InputEvent &event)
{
    auto *accel = dynamic_cast<const WEWiimote::AccelEvent *>(&event);
    if (!accel)
        return;
    const zo_vector3d &a = accel->mAccel;
    zo_vector3d &s = mSmoothed;
    // One third new reading, two thirds old. From zero, a steady reading of 1 takes six events to
    // pass 0.9 (0.868, then 0.912).
    s = zo_vector3d((a.x + 2.0f * s.x) * 0.33333334f, (a.y + 2.0f * s.y) * 0.33333334f,
                    (a.z + 2.0f * s.z) * 0.33333334f);
    float m = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    if (m > k_restlow && m < k_resthigh)
        mActivity = std::max(mActivity - 1, 0);
    else
        mActivity = std::min(mActivity + 1, k_maxactivity);
    // The gap between the limits stops flicker: from 0, seven events outside the rest band start a
    // recording, and from 10, seven inside it drop it. Values 4 to 6 change nothing.
    if (mRecording && mActivity < k_droprecording)
        Drop();
    else if (!mRecording && mActivity > k_startrecording)
        mRecording = true;
    if (!mRecording)
        return;
    if (mSamples.empty()) {
        mSamples.push_back(s);
        return;
    }
    if (nearsample(s, mSamples.back()))
        return;
    // Activity is kept here, so a remote still moving starts a new recording at the next event.
    if ((int32_t)mSamples.size() >= MaxSamples) {
        Drop();
        return;
    }
    mSamples.push_back(s);
    // The stretch works on a copy because each new sample can move the bounds, and nearsample
    // compares unstretched values.
    WECurve copy = mSamples;
    WEGestureModel::StretchGraph(copy);
    // Analyze has already sent the event by now. Clearing the samples and the activity keeps the
    // same movement from matching again at its next sample.
    if (Analyze(copy) < MatchThreshold) {
        Drop();
        mActivity = 0;
    }
}

float WEMotionInterpreter::Analyze(const WECurve &curve) const
{
    if ((int)curve.size() < WEGestureModel::MatchSamples)
        return FLT_MAX;
    float best = FLT_MAX;
    const WEGestureModel *found = nullptr;
    for (const auto &entry : mModels) {
        const WEGestureModel *model = entry.second;
        if (!model->mEnabled)
            continue;
        float d = model->Matches(curve);
        // A model with too few curves scores not a number, which fails this test and is passed
        // over.
        if (d < best) {
            best = d;
            found = model;
        }
    }
    // Spread over 16 points, 144 is a mean squared distance of 9, or about 3 units a point on the
    // stretched scale.
    if (found && best < MatchThreshold)
        TriggerEvent(MotionEvent(this, found->mName));
    return best;
}
