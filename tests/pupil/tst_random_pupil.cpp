// SPDX-License-Identifier: GPL-3.0-or-later
// A random pupil clicks and types all over the real window; after every event the window must show what the
// exercise rules and the window's design figures say it shows. How long and with which seed it runs comes
// from the environment, so that CI runs a short fixed stretch and scripts/soak any length:
//
//   KVARN_PUPIL_EVENTS            events per edition (100000)
//   KVARN_PUPIL_SEED              seed of the pupil (20240611)
//   KVARN_PUPIL_SHORTEN_SECONDS   time allowed for shortening each failing sequence (20)
//   KVARN_PUPIL_MAX_DIVERGENCES   divergences after which a run stops (3)
//   KVARN_PUPIL_MAX_GROWTH_KIB    resident memory allowed to grow after the first 10000 events (1024)

#include "exercise_set.h"
#include "pupil_generator.h"
#include "pupil_session.h"
#include "test_support.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <QApplication>
#include <QtTest>
#include <string>

namespace {

constexpr std::uint64_t kDefaultSeed = 20240611;
constexpr long kWarmUpEvents = 10000;

QtMessageHandler previousHandler = nullptr;

void QuietAboutIgnoredInput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Most of the pupil's presses and keys land where nothing takes them, and QTest warns of each.
    if (type == QtWarningMsg && message.endsWith(QLatin1String("not accepted by receiving widget")))
        return;
    previousHandler(type, context, message);
}

long long EnvNumber(const char *name, long long fallback)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != nullptr && *end == '\0' && value >= 0 ? value : fallback;
}

struct TMemory
{
    long RssKiB = 0;
    long HwmKiB = 0;
};

TMemory ReadMemory()
{
    TMemory memory;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> memory.RssKiB;
        else if (key == "VmHWM:")
            status >> memory.HwmKiB;
        status.ignore(1 << 12, '\n');
    }
    return memory;
}

TMemory PrintMemory(const char *edition, const std::string &when)
{
    const TMemory memory = ReadMemory();
    qInfo("random pupil: %s: memory %s: VmRSS %ld kB, VmHWM %ld kB", edition, when.c_str(), memory.RssKiB,
          memory.HwmKiB);
    return memory;
}

void PrintDivergence(const TExerciseSet &set, const char *edition, std::uint64_t seed, long index,
                     const TPupilGenerator &atOpen, long ofWindow,
                     const std::vector<std::string> &differences)
{
    std::string text = "random pupil: DIVERGENCE in the " + std::string(edition) + " edition, seed " +
                       std::to_string(seed) + ", event " + std::to_string(index) + " (event " +
                       std::to_string(ofWindow) +
                       " since its window opened; again with KVARN_PUPIL_SEED=" + std::to_string(seed) +
                       " KVARN_PUPIL_EVENTS=" + std::to_string(index + 1) +
                       " tst_random_pupil randomPupil:" + edition + "): expected vs seen\n";
    for (const std::string &difference : differences)
        text += "    " + difference + "\n";

    const TDivergence divergence{ofWindow, differences};
    const auto started = std::chrono::steady_clock::now();
    const std::vector<TPupilEvent> sinceOpen = Regenerate(set, pfNone, atOpen, ofWindow + 1);
    const std::vector<TPupilEvent> shortened =
        Shorten(set, pfNone, sinceOpen, Subject(divergence),
                std::chrono::seconds(EnvNumber("KVARN_PUPIL_SHORTEN_SECONDS", 20)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    text += "  shortened from " + std::to_string(sinceOpen.size()) + " to " +
            std::to_string(shortened.size()) + " events in " +
            QByteArray::number(seconds, 'f', 1).toStdString() + " s; on a new window:\n";
    text += Listing(set, pfNone, shortened);
    qInfo("%s", text.c_str());
}

} // namespace

Q_DECLARE_METATYPE(TPupilFault)

class TestRandomPupil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomPupil_data();
    void randomPupil();
    void divergenceIsCaughtAndShortened_data();
    void divergenceIsCaughtAndShortened();
};

void TestRandomPupil::initTestCase()
{
    previousHandler = qInstallMessageHandler(QuietAboutIgnoredInput);
    // Each new window paints into a fresh 2 MiB image. By default glibc starts serving blocks of that size
    // from its heap once one has been freed, and may keep the heap grown after the next one is freed too;
    // a fixed threshold keeps them mapped and unmapped, so resident memory shows what the program holds.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // "выход" closes a window now and then; the run goes on with a new one.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestRandomPupil::randomPupil_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::newRow("addition") << edAddition;
    QTest::newRow("subtraction") << edSubtraction;
}

void TestRandomPupil::randomPupil()
{
    // After every click, double-click, stray press or key, the window shows what the rules and design say.
    QFETCH(TEdition, edition);
    const TExerciseSet &set = SetOf(edition);
    const char *name = QTest::currentDataTag();
    const long events = static_cast<long>(EnvNumber("KVARN_PUPIL_EVENTS", 100000));
    const auto seed = static_cast<std::uint64_t>(EnvNumber("KVARN_PUPIL_SEED", kDefaultSeed));
    const long maxDivergences = static_cast<long>(EnvNumber("KVARN_PUPIL_MAX_DIVERGENCES", 3));
    const long maxGrowthKiB = static_cast<long>(EnvNumber("KVARN_PUPIL_MAX_GROWTH_KIB", 1024));

    PrintMemory(name, "at the start");
    const auto started = std::chrono::steady_clock::now();
    TPupilGenerator generator(seed);
    auto session = std::make_unique<TPupilSession>(set, pfNone);
    // The generator as the current window opened, and how many events that window has had: enough to draw
    // its events again, so that the run holds no history however long it goes.
    TPupilGenerator atOpen = generator;
    long sinceOpen = 0;
    long divergences = 0;
    long windows = 1;
    std::optional<TMemory> warm;
    QVERIFY2(session->Open().empty(), "the window differs from the model as soon as it opens");

    long done = 0;
    for (; done < events && divergences < maxDivergences; ++done) {
        if (session->Closed()) {
            ++windows;
            atOpen = generator;
            sinceOpen = 0;
            QVERIFY2(session->Open().empty(), "a reopened window differs from the model");
        }
        const std::vector<std::string> differences = session->Step(generator.Next(session->Model()));
        ++sinceOpen;
        if (!differences.empty()) {
            ++divergences;
            session.reset();
            PrintDivergence(set, name, seed, done, atOpen, sinceOpen - 1, differences);
            // Go on from a new window, as the pupil would after restarting the program.
            session = std::make_unique<TPupilSession>(set, pfNone);
            ++windows;
            atOpen = generator;
            sinceOpen = 0;
            QVERIFY2(session->Open().empty(), "a new window differs from the model");
        }
        if (done + 1 == kWarmUpEvents)
            warm = PrintMemory(name, "after " + std::to_string(kWarmUpEvents) + " events");
        else if ((done + 1) % 100000 == 0)
            PrintMemory(name, "after " + std::to_string(done + 1) + " events");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const TMemory end = PrintMemory(name, "at the end");

    std::string mix;
    for (const auto &[what, count] : generator.Mix())
        mix += "\n    " + what + ": " + std::to_string(count);
    qInfo("random pupil: %s: event mix:%s", name, mix.c_str());
    qInfo("random pupil: %s: seed %llu, events run %ld, divergences %ld, windows opened %ld, %.1f s, %.0f "
          "events/s",
          name, static_cast<unsigned long long>(seed), done, divergences, windows, seconds,
          seconds > 0 ? static_cast<double>(done) / seconds : 0.0);

    QVERIFY2(divergences == 0, "the window parted from the model; the divergences are listed above");
    if (warm) {
        const long growth = end.RssKiB - warm->RssKiB;
        qInfo("random pupil: %s: memory growth after the first %ld events: %ld kB", name, kWarmUpEvents,
              growth);
        QVERIFY2(growth <= maxGrowthKiB, "resident memory keeps growing while the pupil works");
    }
}

void TestRandomPupil::divergenceIsCaughtAndShortened_data()
{
    QTest::addColumn<TPupilFault>("fault");
    QTest::addColumn<int>("longest");
    QTest::newRow("window taken to count a double-click on a cell as two clicks")
        << pfDoubleClickOnCellClicksTwice << 2;
    QTest::newRow("window taken to keep the help box behind the board") << pfHelpBoxBehindBoard << 4;
}

void TestRandomPupil::divergenceIsCaughtAndShortened()
{
    // A window that parts from the model is caught, and the failing sequence is cut down to what matters.
    QFETCH(TPupilFault, fault);
    QFETCH(int, longest);
    const TExerciseSet &set = ExerciseSetOf<edAddition>();

    TPupilGenerator generator(kDefaultSeed);
    auto session = std::make_unique<TPupilSession>(set, fault);
    QVERIFY(session->Open().empty());
    std::vector<TPupilEvent> sinceOpen;
    std::optional<TDivergence> found;
    for (long i = 0; i < 20000 && !found; ++i) {
        if (session->Closed()) {
            sinceOpen.clear();
            QVERIFY(session->Open().empty());
        }
        sinceOpen.push_back(generator.Next(session->Model()));
        if (std::vector<std::string> differences = session->Step(sinceOpen.back()); !differences.empty())
            found = TDivergence{static_cast<long>(sinceOpen.size()) - 1, std::move(differences)};
    }
    session.reset();
    QVERIFY2(found, "a window behaving so would go unnoticed");

    const std::vector<TPupilEvent> shortened =
        Shorten(set, fault, sinceOpen, Subject(*found), std::chrono::seconds(60));
    const std::string listing = Listing(set, fault, shortened);
    QVERIFY2(!shortened.empty() && static_cast<int>(shortened.size()) <= longest, listing.c_str());
    QVERIFY2(Replay(set, fault, shortened).has_value(), listing.c_str());
    // The true model agrees with the window on the shortened sequence: what is left shows just this fault.
    QVERIFY2(!Replay(set, pfNone, shortened).has_value(), listing.c_str());
}

QTEST_MAIN(TestRandomPupil)
#include "tst_random_pupil.moc"
