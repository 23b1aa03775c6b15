// SPDX-License-Identifier: GPL-3.0-or-later
// A program whose toolkit finds no GIF reader ends at start-up with its exit code and a line that names the
// owl and the missing reader, instead of showing a window without its picture. The reader is taken away by
// a qt.conf beside a copy of the program that points the image plugins at an empty folder.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstMissingGifReader : public QObject
{
    Q_OBJECT

private slots:
    void endsAtStartUp_data();
    void endsAtStartUp();
};

void TstMissingGifReader::endsAtStartUp_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kvarn_add") << qEnvironmentVariable("KVARN_ADD");
    QTest::newRow("kvarn_sub") << qEnvironmentVariable("KVARN_SUB");
}

void TstMissingGifReader::endsAtStartUp()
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
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is still found where the toolkit keeps it; only the image plugins are gone.
    environment.insert("QT_QPA_PLATFORM_PLUGIN_PATH",
                       QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(copy, QStringList{});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(errors.contains(":/assets/owl.gif") && errors.contains("GIF reader"), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TstMissingGifReader)
#include "tst_missing_gif_reader.moc"
