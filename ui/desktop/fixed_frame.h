// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window of one fixed size at a place of its own, kept so against window managers that resize, maximise or
// move it anyway.

#include <optional>
#include <QPoint>
#include <QSize>

class QWidget;

// A window of one fixed size that a window manager resized or maximised anyway: the size to return to, once
// for each change the program did not ask for. Should the window manager refuse, the window stays as it is
// and nothing is asked again until it has its own size back, so the two never take turns for ever.
class TFixedSizeKeeper
{
public:
    explicit TFixedSizeKeeper(QSize fixedSize) : m_fixedSize(fixedSize) {}

    // The window now has this size: whether to ask for the fixed size back.
    bool AskBack(QSize size);
    // The program gave the window another fixed size (built again for another screen): the size to keep
    // from now on, with nothing asked yet.
    void FixedSizeChanged(QSize fixedSize);
    QSize FixedSize() const { return m_fixedSize; }

private:
    QSize m_fixedSize;
    bool m_asked = false;
};

// A window at a place of its own, which a window manager may leave elsewhere when it gives the window a state
// the program refuses (maximised, full screen), and without its frame while in full screen. The place is
// given as the frame's: the one it is first shown at, and then wherever the pupil, the window manager or the
// program has moved it while it is framed, at its own size and in no state. With the frame's place its client
// area's is known too, by which the window is seen back: the toolkit's frame margins may still be those of
// the full screen then. The place is asked back with the state, and once more should the window be seen
// elsewhere at its own size afterwards. A state taken again while the window is not back is not refused
// again, so that a window manager that insists is not answered for ever. While the window manager is still
// at work on the window (from a state or size it gave until the window has stood back at its place for a
// while), its moves are not the window's place.
class TPlaceKeeper
{
public:
    explicit TPlaceKeeper(QPoint framePlace) : m_framePlace(framePlace) {}

    // The window manager gave the window a state it refuses, the window's frame being at framePlace and its
    // client area at clientPlace, with its own size or not: whether to ask for its own state and place back.
    bool StateTaken(QPoint framePlace, QPoint clientPlace, bool ownSize);
    // The window is shown with its frame at framePlace and its client area at clientPlace, with its own size
    // or not: whether to ask for its place back once more.
    bool Seen(QPoint framePlace, QPoint clientPlace, bool ownSize);
    // The window has been moved and stands, framed, at its own size and in the normal state (none of
    // maximised, full screen, minimised), with its frame at framePlace and its client area at clientPlace:
    // its own place from now on, unless it is on its way back to its place, was never seen framed at its
    // first place, or the window manager is still at work on it.
    void Settled(QPoint framePlace, QPoint clientPlace);
    // The window manager gave the window another size than its own. Window managers that maximise a window
    // they cannot resize (fluxbox) move it to the screen's corner step by step before they give it the
    // state, and fluxbox moves it about again after it is back: until the window is calm again, a move
    // may be theirs, and only the program's own moves (Placed) change the window's place.
    void SizeTaken();
    // Whether the window manager has given the window a state or another size and the window has not been
    // calm since.
    bool Disturbed() const { return m_disturbed; }
    // Nothing has moved, resized or changed the state of the window for a while (kCalmMs) and its frame
    // stands at framePlace, its client area at clientPlace, with its own size or not: if that is its place,
    // the window is back and whatever the window manager did with it is over; the window's moves are its
    // place again.
    void Calm(QPoint framePlace, QPoint clientPlace, bool ownSize);
    // The program put the window there itself (to fit a changed screen).
    void Placed(QPoint framePlace, QPoint clientPlace);
    QPoint FramePlace() const { return m_framePlace; }
    std::optional<QPoint> ClientPlace() const { return m_clientPlace; }

private:
    // By the client area's place where it is known; else by the frame's as the toolkit reckons it, lest a
    // window never seen framed at its first place be never back and its states never refused again.
    bool Back(QPoint framePlace, QPoint clientPlace, bool ownSize) const
    {
        return ownSize && (m_clientPlace ? *m_clientPlace == clientPlace : framePlace == m_framePlace);
    }

    QPoint m_framePlace;
    std::optional<QPoint> m_clientPlace;
    bool m_returning = false;
    bool m_askedAgain = false;
    bool m_disturbed = false;
};

// How long a window a window manager has disturbed stands untouched at its place before it is taken to be
// calm. Window managers answer the program's requests at once: from the state or size they give to the
// last move of their own (awesome and jwm put the window at the screen's corner even after it is back)
// measured at most 46 ms, fourteen programs being refused states side by side on two CPUs.
inline constexpr int kCalmMs = 1000;

// Keeps a window of fixed size (minimum = maximum size) at that size, as TFixedSizeKeeper decides, and after
// a state it refuses at its place and in front, as TPlaceKeeper decides.
void KeepFixedSize(QWidget *window);
// The program moves a window kept so: the place it returns to from now on, told to the window (an event its
// keeper takes; a window not kept so ignores it).
void PlacedByProgram(QWidget *window, QPoint framePlace, QPoint clientPlace);
// The screen changed while the window, kept so, was maximised or in full screen: once the window manager is
// done with it, the window is moved inside the new screen if it stands outside (an event its keeper takes).
void ScreenChangedWhileEnlarged(QWidget *window);
