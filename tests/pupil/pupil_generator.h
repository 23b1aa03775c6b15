// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A random pupil: seeded mouse and keyboard input over the whole window, aimed mostly where things happen
// (cells, labels, their edges, the buttons) and partly where nothing should happen (gaps, frames, captions,
// counters, the picture, the credit line, the help text). It stays away from "выход" but for a rare press.
//
// It works in spells: wild ones, with buttons and keys everywhere, and calm ones, spent on the board with
// few restarts and often the right answer, so that counts climb and whole boards get solved.

#include "pupil_model.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>

class TPupilGenerator
{
public:
    explicit TPupilGenerator(std::uint64_t seed);

    // The next event for a window in the state the model describes.
    TPupilEvent Next(const TPupilModel &model);
    // How often each kind of event and of aim was drawn.
    const std::map<std::string, long> &Mix() const { return m_mix; }

private:
    TPupilEvent Draw(const TPupilModel &model);
    TPupilEvent DrawKey();
    QPoint Aim(const TPupilModel &model);
    QPoint BoardPoint(const TPupilModel &model);
    QPoint CellPoint(const TPupilModel &model, TCellPos pos);
    QPoint Inside(const QRect &rect);
    QPoint OnEdge(const QRect &rect, int spread);
    QPoint ReleasePoint(const TPupilModel &model, QPoint pressed);
    int Below(int bound);
    bool Chance(int percent) { return Below(100) < percent; }
    void Count(const std::string &what) { ++m_pending[what]; }

    std::mt19937_64 m_random;
    bool m_calm = false;
    long m_spellLeft = 0;
    std::map<std::string, long> m_mix;
    std::map<std::string, long> m_pending;
};
