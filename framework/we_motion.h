// Gesture recognition: an input device that listens to a remote's acceleration
// events, cuts the stream into movements (from leaving rest to coming back to it),
// compares each growing movement with named gesture models and sends the name of
// the model it matches.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/we_input.h"

typedef std::vector<zo_vector3d> WECurve;

class WEGestureModel
{
public:
    static const int MatchSamples = 16; // points compared per curve

    explicit WEGestureModel(const std::string &name) : mName(name), mEnabled(true) {}

    // Mean of the smallest quarter of the squared distances between the movement and
    // each recorded curve, at MatchSamples points; not a number (never a match) with
    // fewer than four curves.
    float Matches(const WECurve &curve) const;
    // Each axis stretched onto -3.4..3.4 (a flat axis keeps its values).
    static void StretchGraph(WECurve &curve);

    std::string mName;
    std::vector<WECurve> mCurves; // recorded in StretchGraph's form
    bool mEnabled;
};

class WEMotionInterpreter : public WEInputDevice
{
public:
    // A movement this long is dropped: the remote has not come back to rest.
    enum { MaxSamples = 4096 };
    static constexpr float MatchThreshold = 144.0f;

    class MotionEvent : public InputEvent
    {
    public:
        MotionEvent(const WEInputDevice *s, const std::string &name) : InputEvent(s), mName(name) {}
        std::string mName;
    };

    class AccelEventListener : public InputEventListener
    {
    public:
        explicit AccelEventListener(WEMotionInterpreter *owner) : mOwner(owner) {}
        void OnEvent(const InputEvent &event) override;
        void OnSourceDeleted(const WEInputDevice &source) override;
        WEMotionInterpreter *mOwner;
    };

    WEMotionInterpreter() : mListener(this) {}
    // Deletes the models and leaves its source.
    ~WEMotionInterpreter() override;

    // Listens to the source's acceleration events (one source; a new one replaces it).
    void Attach(WEInputDevice &source);
    // Takes the model over; a model of the same name is replaced and deleted.
    void AddModel(WEGestureModel *model);

    void OnAccelEvent(const WEInputDevice::InputEvent &event);
    // Lowest score over the enabled models (the first in name order on a tie), and the
    // MotionEvent when it is under the threshold; the largest float with fewer than
    // MatchSamples points or no enabled model.
    float Analyze(const WECurve &curve) const;

    bool IsRecording() const { return mRecording; }
    int32_t GetActivity() const { return mActivity; }
    const WECurve &GetSamples() const { return mSamples; }

private:
    void Drop();

    WECurve mSamples;
    std::map<std::string, WEGestureModel *> mModels;
    bool mRecording = false;
    int32_t mActivity = 0; // 0..10
    zo_vector3d mSmoothed;
    AccelEventListener mListener;
    WEInputDevice *mSource = nullptr;
};
