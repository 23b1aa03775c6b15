// SPDX-License-Identifier: GPL-3.0-or-later
#include "pupil_session.h"

#include <QCoreApplication>

namespace {

// Often enough to paint every state the pupil passes through now and then, rarely enough to stay fast.
constexpr long kPaintEvery = 64;

} // namespace

// The model asks the real window for label rectangles through this callback. It captures this, so
// a copied or moved session would go on measuring the window of the old one.
TPupilSession::TPupilSession(const TExerciseSet &set, TPupilFault fault)
    : m_set(set), m_window(set),
      m_model(
          set, [this](int task, TCellPos pos) { return m_window.LabelRect(task, pos); }, fault)
{}

std::vector<std::string> TPupilSession::Open()
{
    // The failure is worded like an entry of Differences, so that Subject can cut it at the colon.
    if (!m_window.Open())
        return {"window: expected active, seen never activated"};
    m_model.Reset();
    return Compare();
}

std::vector<std::string> TPupilSession::Step(const TPupilEvent &event, std::string *explanation)
{
    // A closed window is reopened before the next event, so a list of events may run on past a
    // close. If reopening already differs, the event is not delivered. The prefix gives such a
    // failure a Subject of its own.
    if (m_model.Closed()) {
        std::vector<std::string> differences = Open();
        for (std::string &difference : differences)
            difference = "on reopening, " + difference;
        if (!differences.empty())
            return differences;
    }
    // Must run before Apply, which may move the focus or change what lies under the points.
    if (explanation != nullptr)
        *explanation = Explain(event);
    // The model goes first: it reads the labels' geometry as it was when the pupil aimed.
    m_model.Apply(event);
    m_window.Deliver(event);
    if (++m_steps % kPaintEvery == 0)
        QCoreApplication::processEvents();
    return Compare();
}

std::string TPupilSession::Explain(const TPupilEvent &event) const
{
    switch (event.Action) {
    case paMouse:
    case paDoubleClick: {
        std::string text = "on " + m_model.NameOf(m_model.Hit(event.At));
        if (event.To != event.At)
            text += ", released on " + m_model.NameOf(m_model.Hit(event.To));
        return text;
    }
    case paKey:
        return "focus on " + m_model.FocusName();
    }
    return {};
}

// The window is asked for the board of the task the model believes is shown. If the window shows
// another task, the panel widths give it away.
std::vector<std::string> TPupilSession::Compare() const
{
    const int task = m_model.Task();
    return Differences(m_set, task, m_model.View(), m_window.View(task));
}

// "focus: expected BitBtn1, seen GroupBox1" becomes "focus". Leaving out the values lets two runs
// count as the same failure even when their counters or captions differ.
std::string Subject(const TDivergence &divergence)
{
    if (divergence.Differences.empty())
        return {};
    const std::string &first = divergence.Differences.front();
    return first.substr(0, first.find(':'));
}

// Each replay builds its own session, so no model or window state carries over from the one
// before. Index -1 means the window differed on opening, before any event.
std::optional<TDivergence> Replay(const TExerciseSet &set, TPupilFault fault,
                                  const std::vector<TPupilEvent> &events)
{
    TPupilSession session(set, fault);
    if (std::vector<std::string> differences = session.Open(); !differences.empty())
        return TDivergence{-1, std::move(differences)};
    for (std::size_t i = 0; i < events.size(); ++i)
        if (std::vector<std::string> differences = session.Step(events[i]); !differences.empty())
            return TDivergence{static_cast<long>(i), std::move(differences)};
    return std::nullopt;
}

// The generator is taken by value, so the caller's copy does not advance. Its draws depend on the
// model's state, so each event has to be played before the next is drawn. Differences are ignored
// here.
std::vector<TPupilEvent> Regenerate(const TExerciseSet &set, TPupilFault fault, TPupilGenerator generator,
                                    long count)
{
    std::vector<TPupilEvent> events;
    TPupilSession session(set, fault);
    session.Open();
    for (long i = 0; i < count && !session.Closed(); ++i) {
        events.push_back(generator.Next(session.Model()));
        session.Step(events.back());
    }
    return events;
}

// Replays ever smaller candidates and keeps one only if it fails with the same subject, so the
// search cannot drift to another failure. Events hold plain points, so dropping one can change
// what a later click hits. A list that does not reproduce the subject comes back unchanged.
std::vector<TPupilEvent> Shorten(const TExerciseSet &set, TPupilFault fault, std::vector<TPupilEvent> events,
                                 const std::string &subject, std::chrono::steady_clock::duration budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // A candidate that still fails is cut right after the event where it fails.
    const auto fails = [&](const std::vector<TPupilEvent> &candidate, std::vector<TPupilEvent> &kept) {
        const std::optional<TDivergence> divergence = Replay(set, fault, candidate);
        if (!divergence || Subject(*divergence) != subject)
            return false;
        // Index + 1 keeps the failing event itself: a divergence at index 4 leaves five events.
        kept.assign(candidate.begin(), candidate.begin() + (divergence->Index + 1));
        return true;
    };
    if (!fails(events, events))
        return events;

    // Delta debugging: drop ever smaller chunks as long as the rest still fails.
    std::size_t parts = 2;
    while (events.size() >= 2 && std::chrono::steady_clock::now() < deadline) {
        // Rounds up so that the chunks cover the whole list: 10 events in 4 parts give chunks of
        // 3, 3, 3 and 1.
        const std::size_t chunk = (events.size() + parts - 1) / parts;
        bool reduced = false;
        // First tries each chunk alone, the biggest possible cut, and starts again from halves
        // when one still fails.
        for (std::size_t start = 0; start < events.size() && !reduced; start += chunk) {
            const auto first = events.begin() + static_cast<long>(start);
            const auto last = events.begin() + static_cast<long>(std::min(start + chunk, events.size()));
            std::vector<TPupilEvent> kept;
            if (fails({first, last}, kept)) {
                events = std::move(kept);
                parts = 2;
                reduced = true;
            }
        }
        // Then tries the list with one chunk left out. After a success there is one part fewer,
        // which keeps the chunks at about the same size.
        for (std::size_t start = 0; start < events.size() && !reduced; start += chunk) {
            std::vector<TPupilEvent> rest(events.begin(), events.begin() + static_cast<long>(start));
            rest.insert(rest.end(),
                        events.begin() + static_cast<long>(std::min(start + chunk, events.size())),
                        events.end());
            std::vector<TPupilEvent> kept;
            if (fails(rest, kept)) {
                events = std::move(kept);
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
        }
        if (!reduced) {
            // The chunks are single events by now and none could be dropped, so finer parts would
            // bring nothing new.
            if (parts >= events.size())
                break;
            parts = std::min(parts * 2, events.size());
        }
    }
    return events;
}

// Plays the events in a new session and stops at the first divergence, so later events are not
// listed.
std::string Listing(const TExerciseSet &set, TPupilFault fault, const std::vector<TPupilEvent> &events)
{
    std::string text;
    TPupilSession session(set, fault);
    std::vector<std::string> differences = session.Open();
    if (!differences.empty()) {
        text += "  the window differs as soon as it opens:\n";
        for (const std::string &difference : differences)
            text += "    " + difference + "\n";
        return text;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        std::string explanation;
        // The explanation describes the targets or the focus as they were before the event.
        differences = session.Step(events[i], &explanation);
        text += "  " + std::to_string(i) + ": " + Describe(events[i]) + " (" + explanation + ")\n";
        if (!differences.empty()) {
            text += "  after event " + std::to_string(i) + ":\n";
            for (const std::string &difference : differences)
                text += "    " + difference + "\n";
            return text;
        }
    }
    return text + "  (the replay does not diverge)\n";
}
