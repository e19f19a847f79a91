#pragma once
// How a comparison run in the window lets the window's events through: the
// application's event loop. Virtual so that tests can act "between two
// events" of a run, as a user would.

class EventPump {
public:
    virtual ~EventPump() = default;

    // Handles the events waiting now, then returns.
    virtual void processEvents();
    // Waits until at least one event has come and handles what is waiting
    // (no spinning), then returns.
    virtual void waitForEvents();
};
