// ours
#include "CommandLine.h"
#include "RomWords.h"
#include "Version.h"

// Qt
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quendle {

namespace {

    // Options QApplication reads and takes away itself; they must pass here.
    const char* const kToolkitOptions[] = { "platform", "platformpluginpath", "platformtheme",
        "plugin", "style", "stylesheet", "display", "geometry", "qwindowgeometry", "qwindowicon",
        "qwindowtitle", "session", "widgetcount" };
    const char* const kToolkitSwitches[] = { "reverse", "nograb", "dograb", "sync" };

} // namespace

CommandLine::CommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-style fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromStdString(
        "Editor for the in-game trades of ROMs of " + RomWords::editedGames() + "."));
    const QCommandLineOption help = parser.addHelpOption();
    // -V as well as Qt's -v, as the command-line program and most tools take it.
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version") },
        QStringLiteral("Displays version information."));
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("A ROM (.nds) to open at start."), QStringLiteral("[FILE]"));
    for (const char* name : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Without an application object Qt cannot name the program itself.
    const QString name
        = arguments.isEmpty() ? QStringLiteral("quendle") : QFileInfo(arguments.first()).fileName();
    QString usage = parser.helpText();
    usage.replace(QStringLiteral("<executable_name>"), name);
    // An error names the program first, as the command-line program's do.
    const QString errorStart = name + QStringLiteral(": ");
    if (!parser.parse(arguments)) {
        exitStatus_ = 2;
        output_ = errorStart + parser.errorText() + QStringLiteral("\n\n") + usage;
        return;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        exitStatus_ = 0;
        output_ = usage;
        return;
    }
    if (parser.isSet(version)) {
        exitStatus_ = 0;
        output_ = QStringLiteral("quendle %1\n").arg(QString::fromLatin1(kVersion));
        return;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        exitStatus_ = 2;
        output_ = errorStart + QStringLiteral("Only one FILE can be opened.\n\n") + usage;
        return;
    }
    if (!files.isEmpty() && !files.first().isEmpty())
        romPath_ = QDir::current().absoluteFilePath(files.first());
}

} // namespace quendle
