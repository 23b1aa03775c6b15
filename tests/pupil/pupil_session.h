// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One real window and its model, stepped together and compared after every event; replaying and shortening a
// sequence that makes them part.

#include "pupil_generator.h"
#include "pupil_model.h"
#include "pupil_window.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class TPupilSession
{
public:
    TPupilSession(const TExerciseSet &set, TPupilFault fault);

    // A new window and a fresh model; what differs right after the window opened.
    std::vector<std::string> Open();
    // Opens a new window first if the last event closed it; what differs after the event. The explanation
    // says what the event lands on as the model sees it.
    std::vector<std::string> Step(const TPupilEvent &event, std::string *explanation = nullptr);
    // Whether the next step starts on a new window.
    bool Closed() const { return m_model.Closed(); }
    const TPupilModel &Model() const { return m_model; }

private:
    std::string Explain(const TPupilEvent &event) const;
    std::vector<std::string> Compare() const;

    const TExerciseSet &m_set;
    TPupilWindow m_window;
    TPupilModel m_model;
    long m_steps = 0;
};

struct TDivergence
{
    long Index = -1; // the event after which the window and the model differ; -1 when the window opened
    std::vector<std::string> Differences;
};

// What a divergence is about, so that shortening keeps chasing the same fault: its first item.
std::string Subject(const TDivergence &divergence);

// Plays events on a new window from the start, up to the first divergence.
std::optional<TDivergence> Replay(const TExerciseSet &set, TPupilFault fault,
                                  const std::vector<TPupilEvent> &events);

// The first count events that a generator in this state draws for a new window. A long run keeps no history:
// it keeps the generator as it was when the window opened and draws the events again when it needs them.
std::vector<TPupilEvent> Regenerate(const TExerciseSet &set, TPupilFault fault, TPupilGenerator generator,
                                    long count);

// A shorter sequence that still fails with the same subject, each of whose events is needed for that (unless
// the time runs out first).
std::vector<TPupilEvent> Shorten(const TExerciseSet &set, TPupilFault fault, std::vector<TPupilEvent> events,
                                 const std::string &subject, std::chrono::steady_clock::duration budget);

// The events one per line with what each lands on, and how the replay ends.
std::string Listing(const TExerciseSet &set, TPupilFault fault, const std::vector<TPupilEvent> &events);
