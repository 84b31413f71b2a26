// The dispatcher's listener list and the two dispatches.
#include "game/core/events.h"

#include <algorithm>

EventDispatcher::~EventDispatcher()
{
    for (EventListener *listener : mListeners)
        delete listener;
    mListeners.clear();
}

void EventDispatcher::AddListener(EventListener *listener)
{
    if (!listener || std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
        return;
    mListeners.push_back(listener);
}

void EventDispatcher::DispatchEventMiniGameEnd(const Event &event) const
{
    // a copy: a handler that answers 1 may have deleted this dispatcher
    std::vector<EventListener *> listeners(mListeners);
    for (EventListener *listener : listeners)
        if (listener->OnEventMiniGameEnd(event) == 1)
            return;
}

void EventDispatcher::DispatchEventProgramKilled(const Event &event) const
{
    std::vector<EventListener *> listeners(mListeners);
    for (EventListener *listener : listeners)
        if (listener->OnEventProgramKilled(event) == 1)
            return;
}
