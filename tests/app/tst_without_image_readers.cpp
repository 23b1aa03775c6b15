// SPDX-License-Identifier: GPL-3.0-or-later
// The programs carry their pictures as pixels and need none of the toolkit's image readers: a copy of each,
// beside a qt.conf that points the toolkit's plugins at an empty folder, shows its window on the X display
// (scripts/with-x gives one) and keeps it open without a word on stderr, as the program itself does.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Whether the process has a window on the screen: mapped, with the window manager's frame around it.
bool ShowsWindow(qint64 pid)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    return search.waitForFinished(10000) && !search.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class TstWithoutImageReaders : public QObject
{
    Q_OBJECT

private slots:
    void starts_data();
    void starts();
};

void TstWithoutImageReaders::starts_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kvarn_add") << qEnvironmentVariable("KVARN_ADD");
    QTest::newRow("kvarn_sub") << qEnvironmentVariable("KVARN_SUB");
}

void TstWithoutImageReaders::starts()
{
    QFETCH(QString, program);
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    QVERIFY(QFile::copy(program, copy));
    QVERIFY(QDir(folder.path()).mkdir("no-plugins"));
    QFile conf(folder.filePath("qt.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[Paths]\nPlugins=" + folder.filePath("no-plugins").toUtf8() + "\n");
    conf.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The platform plugin is still found where the toolkit keeps it; the image plugins are gone.
    environment.insert("QT_QPA_PLATFORM_PLUGIN_PATH",
                       QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(copy, QStringList{});
    QVERIFY(process.waitForStarted(20000));
    // The owl is made before the window shows: a program that could not show it would have ended instead.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() != QProcess::Running || ShowsWindow(process.processId()), 30000);
    QVERIFY2(process.state() == QProcess::Running, qPrintable(process.readAllStandardError()));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TstWithoutImageReaders)
#include "tst_without_image_readers.moc"
