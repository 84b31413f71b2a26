// Events through which a game mode tells its parent what happened: an event refers to
// an argument record; a dispatcher (every game mode is one) hands it to its listeners.
#pragma once

#include <cstdint>
#include <vector>

class EventArgs
{
public:
    EventArgs() {}
    virtual ~EventArgs() {}
};

// The results a game mode reports when it ends (0 and 0 when left without a result).
class EventArgsMiniGameEnd : public EventArgs
{
public:
    EventArgsMiniGameEnd(int first, int second) : mFirstResult(first), mSecondResult(second) {}
    ~EventArgsMiniGameEnd() override {}
    int32_t mFirstResult;
    int32_t mSecondResult;
};

class EventArgsPlanted : public EventArgs
{
public:
    explicit EventArgsPlanted(int type) : mPlantType(type) {}
    ~EventArgsPlanted() override {}
    int GetPlantType() const { return mPlantType; }
    int32_t mPlantType;
};

// Refers to its record, which must outlive the event.
class Event
{
public:
    explicit Event(EventArgs &args) : mArgs(args) {}
    virtual ~Event() {}
    EventArgs &Args() const { return mArgs; }

private:
    EventArgs &mArgs;
};

class EventDispatcher
{
public:
    // One handler per kind; for the dispatched kinds an answer of 1 means handled and
    // stops the dispatch.
    class EventListener
    {
    public:
        virtual ~EventListener() {}
        virtual void OnEvent(const Event &) {}
        virtual int OnEventMiniGameEnd(const Event &) { return 0; }
        virtual int OnEventProgramKilled(const Event &) { return 0; }
        virtual void OnEventPlanted(const Event &) {}
    };

    EventDispatcher() {}
    // Deletes every listener it holds.
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher &) = delete;
    EventDispatcher &operator=(const EventDispatcher &) = delete;

    // Takes ownership. Listeners are called in the order they were added; one already
    // held is not added again. Null is ignored.
    void AddListener(EventListener *listener);
    int GetListenerCount() const { return (int)mListeners.size(); }

    // Listener by listener until one answers 1; the dispatcher is not touched after
    // that answer.
    void DispatchEventMiniGameEnd(const Event &event) const;
    void DispatchEventProgramKilled(const Event &event) const;

private:
    std::vector<EventListener *> mListeners;
};
