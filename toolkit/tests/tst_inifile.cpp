// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/files.h"
#include "tests/support/hostilefiles.h"
#include "toolkit/colour.h"
#include "toolkit/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT
private slots:
    void path_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("ordinary folder") << "/opt/qv274" << "/opt/qv274/settings qv-274cp.ini";
        QTest::newRow("root folder: one separator") << "/" << "/settings qv-274cp.ini";
        QTest::newRow("folder already ending in a separator") << "/opt/qv274/" << "/opt/qv274/settings qv-274cp.ini";
        QTest::newRow("no folder: the current one") << "" << "settings qv-274cp.ini";
    }
    void path()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QCOMPARE(settingsFilePath(folder), path);
    }

    void programPathIsBesideTheProgram()
    {
        QCOMPARE(QFileInfo(programSettingsPath()).absolutePath(), QCoreApplication::applicationDirPath());
        QCOMPARE(QFileInfo(programSettingsPath()).fileName(), QString("settings qv-274cp.ini"));
    }

    // The package puts the programs in /usr/bin whatever prefix the build was configured with.
    void packageFolderCountsAsInstalled()
    {
#ifdef Q_OS_LINUX
        QVERIFY(installBinFolders().contains("/usr/bin"));
#endif
        for (const QString &folder : installBinFolders())
            QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(folder));
    }

    // Where the file goes: only the folder the program is installed in sends it elsewhere; what
    // the folder allows does not count.
    void placeOfTheSettingsFile_data()
    {
        QTest::addColumn<QString>("program");  // the executable's folder, under a scratch root
        QTest::addColumn<QString>("xdg");      // XDG_CONFIG_HOME; "<unset>" for none
        QTest::addColumn<QString>("folder");   // the answer, under the scratch root
        QTest::newRow("build folder: beside the program") << "build" << "/xdg" << "build";
        QTest::newRow("read-only copy: still beside it") << "readOnly" << "/xdg" << "readOnly";
        QTest::newRow("installed: the config folder, though it could write its own") << "usr/bin" << "/xdg"
                                                                                       << "xdg/qv274";
#ifndef Q_OS_WIN // a link there is a shortcut file, which no path goes through
        QTest::newRow("installed, reached through a linked /bin") << "bin" << "/xdg" << "xdg/qv274";
#endif
        QTest::newRow("installed, given with a trailing slash and a dot") << "usr/./bin/" << "/xdg"
                                                                         << "xdg/qv274";
        QTest::newRow("installed, no XDG_CONFIG_HOME: ~/.config") << "usr/bin" << "<unset>"
                                                                  << "home/.config/qv274";
        QTest::newRow("installed, empty XDG_CONFIG_HOME: ~/.config") << "usr/bin" << "" << "home/.config/qv274";
        QTest::newRow("installed, relative XDG_CONFIG_HOME ignored") << "usr/bin" << "conf"
                                                                     << "home/.config/qv274";
        QTest::newRow("a folder whose name ends like the install's") << "x/usr/bin" << "/xdg" << "x/usr/bin";
    }
    void placeOfTheSettingsFile()
    {
        QFETCH(QString, program);
        QFETCH(QString, xdg);
        QFETCH(QString, folder);
        QTemporaryDir root;
        for (const char *d : {"build", "readOnly", "usr/bin", "x/usr/bin", "home"})
            QVERIFY(QDir(root.path()).mkpath(d));
        QVERIFY(QFile::link(root.filePath("usr/bin"), root.filePath("bin")));
        QVERIFY(QFile::setPermissions(root.filePath("readOnly"), QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment env;
        env.insert("HOME", root.filePath("home"));
        if (xdg != "<unset>")
            env.insert("XDG_CONFIG_HOME", xdg.startsWith('/') ? root.path() + xdg : xdg);
        const QStringList installed{root.filePath("usr/bin"), root.filePath("usr/local/bin")}; // the second not there

        QCOMPARE(QDir::cleanPath(settingsFolderFor(root.filePath(program), installed, env)),
                 QDir::cleanPath(root.filePath(folder)));
        QCOMPARE(entries(root.filePath("usr/bin")), QStringList()); // looking writes nothing
        QVERIFY(!QFileInfo::exists(root.filePath("xdg")));
    }

    void integerForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        const int fallback = 1234; // what a missing value reads as in this table
        QTest::newRow("hex after 0x") << QByteArray("0xFF") << 255;
        QTest::newRow("hex after 0X, lower-case digits") << QByteArray("0Xff") << 255;
        QTest::newRow("hex after $") << QByteArray("$1F") << 31;
        QTest::newRow("negative decimal") << QByteArray("-5") << -5;
        QTest::newRow("plus sign") << QByteArray("+7") << 7;
        QTest::newRow("aqua") << QByteArray("16776960") << int(clAqua);
        QTest::newRow("system colour, signed decimal") << QByteArray("-16777201") << int(clBtnFace);
        QTest::newRow("system colour, 32-bit hex") << QByteArray("$FF00000F") << int(clBtnFace);
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
        QTest::newRow("blanks around the value") << QByteArray("  42\t") << 42;
        QTest::newRow("letters") << QByteArray("abc") << fallback;
        QTest::newRow("empty") << QByteArray("") << fallback;
        QTest::newRow("digits then letters") << QByteArray("12abc") << fallback;
        QTest::newRow("blank inside") << QByteArray("1 2") << fallback;
        QTest::newRow("decimal beyond 32 bits") << QByteArray("99999999999") << fallback;
        QTest::newRow("one above the largest") << QByteArray("2147483648") << fallback;
        QTest::newRow("one below the smallest") << QByteArray("-2147483649") << fallback;
        QTest::newRow("hex beyond 32 bits") << QByteArray("0x100000000") << fallback;
        QTest::newRow("prefix without digits") << QByteArray("0x") << fallback;
        QTest::newRow("dollar without digits") << QByteArray("$") << fallback;
        QTest::newRow("sign only") << QByteArray("-") << fallback;
        QTest::newRow("signed hex") << QByteArray("-$1F") << fallback;
        QTest::newRow("hex digit beyond F") << QByteArray("$1G") << fallback;
        QTest::newRow("decimal point") << QByteArray("1.5") << fallback;
    }
    void integerForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings qv-274cp.ini");
        writeBytes(path, "[LCD_Active]\r\nBoardColor=" + text + "\r\n");
        QCOMPARE(IniFile(path).readInteger("LCD_Active", "BoardColor", 1234).value(), value);
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("on");
        QTest::newRow("1 is on") << QByteArray("[Alternate]\r\nStatus=1\r\n") << false << true;
        QTest::newRow("0 is off") << QByteArray("[Alternate]\r\nStatus=0\r\n") << true << false;
        QTest::newRow("2 is on") << QByteArray("[Alternate]\r\nStatus=2\r\n") << false << true;
        QTest::newRow("-1 is on") << QByteArray("[Alternate]\r\nStatus=-1\r\n") << false << true;
        QTest::newRow("hex zero is off") << QByteArray("[Alternate]\r\nStatus=$0\r\n") << true << false;
        QTest::newRow("abc: fallback on") << QByteArray("[Alternate]\r\nStatus=abc\r\n") << true << true;
        QTest::newRow("abc: fallback off") << QByteArray("[Alternate]\r\nStatus=abc\r\n") << false << false;
        QTest::newRow("missing key: fallback") << QByteArray("[Alternate]\r\nFont Size=0\r\n") << true << true;
    }
    void booleans()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, fallback);
        QFETCH(bool, on);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings qv-274cp.ini");
        writeBytes(path, file);
        QCOMPARE(IniFile(path).readBool("Alternate", "Status", fallback).value(), on);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // "<fallback>" when the key counts as missing

        const QByteArray skin = "[Skin]\r\nSkinName=Desert (internal)\r\n";
        QTest::newRow("exact names") << skin << "Skin" << "SkinName" << "Desert (internal)";
        QTest::newRow("section in other case") << skin << "SKIN" << "SkinName" << "Desert (internal)";
        QTest::newRow("key in other case") << skin << "Skin" << "skinname" << "Desert (internal)";
        QTest::newRow("names in the file in other case")
            << QByteArray("[alternate]\r\nFONT NAME=Arial\r\n") << "Alternate" << "Font Name" << "Arial";
        QTest::newRow("Cyrillic names, code page 1251, other case")
            << QByteArray("[\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8]\r\n\xca\xeb\xfe\xf7=\xc4\xe0\r\n")
            << "НАСТРОЙКИ" << "ключ" << "Да";
        QTest::newRow("LF line ends") << QByteArray("[Skin]\nSkinName=Mint (internal)\n") << "Skin"
                                      << "SkinName" << "Mint (internal)";
        QTest::newRow("blanks around name, sign and value")
            << QByteArray("  [ Skin ]  \r\n  SkinName =  Air (internal)  \r\n") << "Skin" << "SkinName"
            << "Air (internal)";
        QTest::newRow("after a UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF[Skin]\r\nSkinName=WOT (internal)\r\n") << "Skin" << "SkinName"
            << "WOT (internal)";
        QTest::newRow("empty value is a value") << QByteArray("[Skin]\r\nSkinName=\r\n") << "Skin" << "SkinName"
                                                << "";
        QTest::newRow("first of two keys") << QByteArray("[Skin]\r\nSkinName=A\r\nSkinName=B\r\n") << "Skin"
                                           << "SkinName" << "A";
        QTest::newRow("first of two sections")
            << QByteArray("[Skin]\r\nSkinNum=1\r\n[Other]\r\n[Skin]\r\nSkinName=B\r\n") << "Skin" << "SkinName"
            << "<fallback>";
        QTest::newRow("key of another section") << QByteArray("[LCD_Hold]\r\nBoardColor=5\r\n[LCD_Active]\r\n")
                                                << "LCD_Active" << "BoardColor" << "<fallback>";
        QTest::newRow("key before any section") << QByteArray("SkinName=A\r\n[Skin]\r\n") << "Skin" << "SkinName"
                                                << "<fallback>";
        QTest::newRow("commented-out key") << QByteArray("[Skin]\r\n;SkinName=A\r\n") << "Skin" << "SkinName"
                                           << "<fallback>";
        QTest::newRow("value keeps its inner '='") << QByteArray("[A]\r\nK=x=y\r\n") << "A" << "K" << "x=y";
        QTest::newRow("no file") << QByteArray() << "Skin" << "SkinName" << "<fallback>";
    }
    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings qv-274cp.ini");
        if (!file.isEmpty())
            writeBytes(path, file);
        QCOMPARE(IniFile(path).readString(section, key, "<fallback>").value(), value);
        QCOMPARE(QFileInfo::exists(path), !file.isEmpty()); // reading never creates the file
    }

    void writes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Everything the writer does not understand must come back byte for byte.
        const QByteArray head = "\xEF\xBB\xBF; written by hand\r\n\r\n[Skin]\r\n";
        const QByteArray tail = "\n; odd comment without CR\n\r\n[Other]\nSkinNum=7\n  indented = kept \r\n";
        QTest::newRow("in place, every other line kept")
            << head + "SkinName=Old\r\nskinnum = 3\r\nExtra=1" + tail << "Skin" << "SkinNum" << "5"
            << head + "SkinName=Old\r\nSkinNum=5\r\nExtra=1" + tail;
        QTest::newRow("in place, in a later section of other case")
            << QByteArray("[A]\r\nK=1\r\n[b]\r\nk=2\r\n[C]\r\nK=3\r\n") << "B" << "K" << "9"
            << QByteArray("[A]\r\nK=1\r\n[b]\r\nK=9\r\n[C]\r\nK=3\r\n");
        QTest::newRow("in place, unterminated last line")
            << QByteArray("[A]\r\nK=1") << "A" << "K" << "2" << QByteArray("[A]\r\nK=2\r\n");
        QTest::newRow("new key after the section's last line, blank line kept below it")
            << QByteArray("[Skin]\r\nSkinName=X\r\n\r\n[LCD_Active]\r\nBoardColor=0\r\n") << "Skin" << "SkinNum"
            << "4" << QByteArray("[Skin]\r\nSkinName=X\r\nSkinNum=4\r\n\r\n[LCD_Active]\r\nBoardColor=0\r\n");
        QTest::newRow("new key after a comment in the section")
            << QByteArray("[A]\r\nK=1\r\n; note\r\n[B]\r\n") << "A" << "L" << "2"
            << QByteArray("[A]\r\nK=1\r\n; note\r\nL=2\r\n[B]\r\n");
        QTest::newRow("new key in an empty section at the end")
            << QByteArray("[A]\r\nK=1\r\n\r\n[B]") << "B" << "L" << "2"
            << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nL=2\r\n");
        QTest::newRow("new key, the commented-out one untouched")
            << QByteArray("[Skin]\r\n;SkinNum=1\r\n") << "Skin" << "SkinNum" << "2"
            << QByteArray("[Skin]\r\n;SkinNum=1\r\nSkinNum=2\r\n");
        QTest::newRow("new section at the end, after a blank line")
            << QByteArray("[A]\r\nK=1\r\n") << "B" << "L" << "2" << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nL=2\r\n");
        QTest::newRow("new section, file already ends in a blank line")
            << QByteArray("[A]\r\nK=1\r\n\r\n") << "B" << "L" << "2" << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nL=2\r\n");
        QTest::newRow("new section, unterminated last line")
            << QByteArray("[A]\nK=1") << "B" << "L" << "2" << QByteArray("[A]\nK=1\r\n\r\n[B]\r\nL=2\r\n");
        QTest::newRow("empty file") << QByteArray("") << "Skin" << "SkinNum" << "0"
                                    << QByteArray("[Skin]\r\nSkinNum=0\r\n");
        QTest::newRow("text in code page 1251, unchanged")
            << QByteArray("") << "Alternate" << "Font Name" << "Шрифт  с пробелами"
            << QByteArray("[Alternate]\r\nFont Name=\xd8\xf0\xe8\xf4\xf2  \xf1 \xef\xf0\xee\xe1\xe5\xeb\xe0\xec\xe8\r\n");
    }
    void writes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings qv-274cp.ini");
        writeBytes(path, before);
        IniFile ini(path);
        QVERIFY(ini.writeString(section, key, value).ok());
        QCOMPARE(readAll(path), after);
        QCOMPARE(ini.readString(section, key, "<fallback>").value(), value);
        QCOMPARE(entries(dir.path()), QStringList{"settings qv-274cp.ini"}); // no temporary left
    }

    void firstSaveInAnEmptyFolder()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        IniFile ini(path);
        QVERIFY(ini.writeString("Skin", "SkinName", "Aluminium (internal)").ok());
        QVERIFY(ini.writeInteger("Skin", "SkinNum", 4).ok());
        QVERIFY(ini.writeInteger("LCD_Active", "BoardColor", clAqua).ok());
        QVERIFY(ini.writeInteger("LCD_Active", "CellColorOff", clAqua).ok());
        QVERIFY(ini.writeInteger("LCD_Active", "CellColorOn", clBlack).ok());
        QVERIFY(ini.writeInteger("LCD_Hold", "BoardColor", clSilver).ok());
        QVERIFY(ini.writeInteger("LCD_Hold", "CellColorOff", clBtnFace).ok());
        QVERIFY(ini.writeInteger("LCD_Hold", "CellColorOn", clRed).ok());
        QVERIFY(ini.writeBool("Alternate", "Status", true).ok());
        QVERIFY(ini.writeString("Alternate", "Font Name", "Trebuchet MS").ok());
        QVERIFY(ini.writeInteger("Alternate", "Font Size", 45).ok());
        QVERIFY(ini.writeInteger("Alternate", "Font Color", rgbColour(128, 128, 128)).ok());
        QCOMPARE(readAll(path), QByteArray("[Skin]\r\n"
                                           "SkinName=Aluminium (internal)\r\n"
                                           "SkinNum=4\r\n"
                                           "\r\n"
                                           "[LCD_Active]\r\n"
                                           "BoardColor=16776960\r\n"
                                           "CellColorOff=16776960\r\n"
                                           "CellColorOn=0\r\n"
                                           "\r\n"
                                           "[LCD_Hold]\r\n"
                                           "BoardColor=12632256\r\n"
                                           "CellColorOff=-16777201\r\n"
                                           "CellColorOn=255\r\n"
                                           "\r\n"
                                           "[Alternate]\r\n"
                                           "Status=1\r\n"
                                           "Font Name=Trebuchet MS\r\n"
                                           "Font Size=45\r\n"
                                           "Font Color=8421504\r\n"));
        QVERIFY(ini.writeBool("Alternate", "Status", false).ok());
        QVERIFY(readAll(path).contains("\r\nStatus=0\r\n"));
    }

    void handEditBetweenTwoCallsCounts()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        IniFile ini(path);
        QVERIFY(ini.writeInteger("Skin", "SkinNum", 3).ok());
        QCOMPARE(ini.readInteger("Skin", "SkinNum", -1).value(), 3);

        writeBytes(path, "; by hand\r\n[Skin]\r\nSkinNum=$10\r\n");
        QCOMPARE(ini.readInteger("Skin", "SkinNum", -1).value(), 16);

        // A write starts from the file as it is now: the hand edit survives it.
        QVERIFY(ini.writeString("Skin", "SkinName", "Mint (internal)").ok());
        QCOMPARE(readAll(path), QByteArray("; by hand\r\n[Skin]\r\nSkinNum=$10\r\nSkinName=Mint (internal)\r\n"));

        QVERIFY(QFile::remove(path));
        QCOMPARE(ini.readInteger("Skin", "SkinNum", -1).value(), -1);
        QVERIFY(!QFileInfo::exists(path));
    }

    void writeFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("oldSize"); // of an old file that must stay whole
        QTest::newRow("folder path goes through a regular file") << "folderIsFile" << 0;
        QTest::newRow("the path is a folder") << "pathIsFolder" << 0;
#ifdef Q_OS_UNIX
        // Qt buffers up to 16 KiB: a smaller file reaches the disk only when it is flushed.
        QTest::newRow("disk full part way through the writing") << "sizeLimit" << 40000;
        QTest::newRow("disk full in the final flush") << "sizeLimit" << 8000;
#endif
        // A file that could not be read back is not written.
        QTest::newRow("new key would take the file over 1 MiB") << "fullSize" << 0;
    }
    void writeFailure()
    {
        QFETCH(QString, how);
        QFETCH(int, oldSize);
        QTemporaryDir dir;
        QString path = settingsFilePath(dir.path());
        QByteArray old;
        if (how == "folderIsFile") {
            writeBytes(dir.filePath("program"), "not a folder");
            path = settingsFilePath(dir.filePath("program"));
        } else if (how == "pathIsFolder") {
            QVERIFY(QDir(dir.path()).mkdir("settings qv-274cp.ini"));
        } else if (how == "fullSize") {
            old = "[Skin]\r\n;" + QByteArray(IniFile::kMaxSize - 11, '-') + "\r\n";
            writeBytes(path, old);
        } else {
            // An old file larger than the limit: the new contents cannot all be written.
            old = "[Skin]\r\nSkinNum=3\r\n;" + QByteArray(oldSize, '-') + "\r\n";
            writeBytes(path, old);
        }
        const QStringList before = entries(dir.path());

        IniFile ini(path);
        Result<void, IniError> written;
        {
#ifdef Q_OS_UNIX
            if (how == "sizeLimit") {
                rlimit saved{};
                QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
                rlimit small = saved;
                small.rlim_cur = 4096;
                const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
                struct Restore
                {
                    rlimit limit;
                    decltype(oldHandler) handler;
                    ~Restore()
                    {
                        setrlimit(RLIMIT_FSIZE, &limit);
                        std::signal(SIGXFSZ, handler);
                    }
                } restore{saved, oldHandler};
                written = ini.writeInteger("Skin", "SkinNum", 5);
            } else
#endif
            {
                written = ini.writeInteger("Skin", "SkinNum", 5);
            }
        }
        if (written.ok())
            QFAIL("the write reported success");
        QCOMPARE(written.error().kind(), IniError::Kind::Write);
        QCOMPARE(written.error().message(), "Unable to write to " + QDir::toNativeSeparators(path));
        QCOMPARE(entries(dir.path()), before); // no temporary file left beside it
        if (how == "sizeLimit" || how == "fullSize")
            QCOMPARE(readAll(path), old);
        if (how == "pathIsFolder")
            QVERIFY(QFileInfo(path).isDir());
    }

    void unreadableFileIsAnError()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        QVERIFY(QDir(dir.path()).mkdir("settings qv-274cp.ini"));
        const auto read = IniFile(path).readInteger("Skin", "SkinNum", 0);
        if (read.ok())
            QFAIL("reading a folder as the settings file gave a value");
        QCOMPARE(read.error().kind(), IniError::Kind::Read);
        QCOMPARE(read.error().message(), "Unable to read " + QDir::toNativeSeparators(path));
    }

    // Only a regular file of at most 1 MiB is settings: anything else under the name is an
    // error for a read and for a write, never a wait, an endless read or a replacement.
    void hostileThingUnderTheName_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<bool>("isSettings"); // read and written like a plain file
#ifndef Q_OS_WIN // no FIFOs, no /dev/zero, and links are shortcuts there
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "devZero" << false;
        QTest::newRow("link to a plain file") << "link" << true;
#endif
        QTest::newRow("file of 1 MiB and one byte") << "oversize" << false;
        QTest::newRow("file of exactly 1 MiB") << "fullSize" << true;
    }
    void hostileThingUnderTheName()
    {
        QFETCH(QString, thing);
        QFETCH(bool, isSettings);
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        const QByteArray stored = "[Skin]\r\nSkinNum=7\r\n";
        std::unique_ptr<Fifo> fifo;
        QByteArray before;
        if (thing == "fifo") {
            fifo = std::make_unique<Fifo>(path, stored);
            QVERIFY(fifo->made());
        } else if (thing == "devZero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (thing == "link") {
            writeBytes(dir.filePath("elsewhere.ini"), stored);
            QVERIFY(QFile::link(dir.filePath("elsewhere.ini"), path));
        } else {
            // A comment pads the file to its size.
            before = stored + ';' + QByteArray(IniFile::kMaxSize - stored.size() - 3, '-') + "\r\n";
            if (thing == "oversize")
                before += '-';
            writeBytes(path, before);
        }

        IniFile ini(path);
        if (isSettings) {
            QCOMPARE(ini.readInteger("Skin", "SkinNum", -1).value(), 7);
        } else {
            const auto read = ini.readInteger("Skin", "SkinNum", -1);
            if (read.ok())
                QFAIL("read a value");
            QCOMPARE(read.error().kind(), IniError::Kind::Read);
            QCOMPARE(read.error().message(), "Unable to read " + QDir::toNativeSeparators(path));
        }

        if (const auto written = ini.writeInteger("Skin", "SkinNum", 8); written.ok()) {
            QVERIFY2(isSettings, "wrote over it");
            QCOMPARE(ini.readInteger("Skin", "SkinNum", -1).value(), 8);
        } else {
            QVERIFY2(!isSettings, "a plain file could not be written");
            QCOMPARE(written.error().kind(), IniError::Kind::Write);
            QCOMPARE(written.error().message(), "Unable to write to " + QDir::toNativeSeparators(path));
        }
        if (fifo) {
            QVERIFY(fifo->stillAFifo());
            QCOMPARE(fifo->rescues(), 0);
        }
        if (thing == "devZero" || thing == "link")
            QVERIFY(QFileInfo(path).isSymLink()); // a link stays a link; its target takes the write
        if (thing == "link")
            QVERIFY(readAll(dir.filePath("elsewhere.ini")).contains("SkinNum=8"));
        if (!isSettings && !before.isEmpty())
            QCOMPARE(readAll(path), before);
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
