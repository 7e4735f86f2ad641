// larkvane-newdb: makes the database file the program ships with.
#include "ShippedDatabase.h"

#include "platform/Database.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SystemText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The prompt goes to stderr so that stdout holds only the final "Made" line. Echo is turned off
// only when stdin is a terminal whose settings can be read; piped input is read as it comes. At
// end of input the line stays empty, which then fails the length check.
QString askPassword(const QString& prompt)
{
    std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        // The old terminal settings come back before returning, and a newline is written because
        // the typed Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return QString::fromStdString(line);
}

// Asks twice; nothing when the two answers differ.
std::optional<QString> askNewPassword(const QString& account)
{
    const QString first = askPassword(QStringLiteral("Password for %1: ").arg(account));
    const QString again = askPassword(QStringLiteral("Password for %1 again: ").arg(account));
    // The comparison is exact, with no trimming, so a stray trailing space in one answer counts as
    // a difference.
    if (first != again) return std::nullopt;
    return first;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("larkvane-newdb"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Makes Velmar.accdb, the database Larkvane works on, keyed with the DatabasePassword of larkvane.ini "
        "beside it. Passwords not given as options are asked for."));
    cli.addHelpOption();
    QCommandLineOption folderOpt(QStringLiteral("folder"),
                                 QStringLiteral("The folder of the shop's files, where the database is made "
                                                "(default: this command's folder, or the shop's folder its "
                                                "install named)."),
                                 QStringLiteral("dir"));
    QCommandLineOption zavOpt(QStringLiteral("zav-password"),
                              QStringLiteral("Password of the ZAV administrator account."), QStringLiteral("password"));
    QCommandLineOption koOpt(QStringLiteral("kovren-password"), QStringLiteral("Password of the Ko-Vren account."),
                             QStringLiteral("password"));
    QCommandLineOption nameOpt(QStringLiteral("company"), QStringLiteral("Company name printed on the cards."),
                               QStringLiteral("name"));
    QCommandLineOption placeOpt(QStringLiteral("location"), QStringLiteral("Company location printed on the cards."),
                                QStringLiteral("place"));
    cli.addOptions({folderOpt, zavOpt, koOpt, nameOpt, placeOpt});
    // process() prints help or an unknown-option error and exits before anything below runs.
    cli.process(app);

    // The folder is set before ShopFolder and InShopFolder are read, so every path below uses it;
    // a relative --folder is made absolute first.
    if (cli.isSet(folderOpt)) lv::SetShopFolder(QDir(cli.value(folderOpt)).absolutePath());
    const QString folder = QDir::toNativeSeparators(lv::ShopFolder());
    if (!QFileInfo(lv::ShopFolder()).isDir()) {
        std::fprintf(stderr, "The folder %s does not exist; nothing was made.\n", qPrintable(folder));
        return 1;
    }
    // Creating a file needs both write and search permission on the folder; the errno text says
    // which part was refused.
    if (::access(QFile::encodeName(lv::ShopFolder()).constData(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "The folder %s cannot be written (%s); nothing was made.\n", qPrintable(folder),
                     qPrintable(lv::SystemText(errno)));
        return 1;
    }
    const QString path = lv::InShopFolder(QStringLiteral("Velmar.accdb"));
    // This duplicates the check inside CreateShippedDatabase so that the tool refuses before
    // asking for any password.
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists; it is left as it is.\n", qPrintable(path));
        return 1;
    }
    // The key comes from the settings file; a broken file must not give a
    // database keyed with the published default.
    QString key;
    // The key is read before anything is typed, so a broken settings file stops the run without
    // prompting.
    try {
        key = lv::Settings::DatabasePassword();
    } catch (const lv::SettingsError& e) {
        std::fprintf(stderr, "%s Nothing was made.\n", qPrintable(e.description()));
        return 1;
    }

    lv::ShippedRows rows;
    // For each account, a password given as an option is used as it is; otherwise it is asked for
    // twice. A mismatch exits with 2, the same code as the length rule below, while folder and
    // database problems exit with 1.
    for (auto [target, option, account] : {std::tuple{&rows.zavPassword, &zavOpt, QStringLiteral("ZAV")},
                                           std::tuple{&rows.koVrenPassword, &koOpt, QStringLiteral("Ko-Vren")}}) {
        if (cli.isSet(*option)) {
            *target = cli.value(*option);
            continue;
        }
        const std::optional<QString> typed = askNewPassword(account);
        if (!typed) {
            std::fprintf(stderr, "The two passwords for %s differ; nothing was made.\n", qPrintable(account));
            return 2;
        }
        *target = *typed;
    }
    if (cli.isSet(nameOpt)) rows.companyName = cli.value(nameOpt);
    if (cli.isSet(placeOpt)) rows.companyLocation = cli.value(placeOpt);
    // Option values and typed answers face the same rule. size() counts UTF-16 units, so "abc12"
    // (5) is refused and "abc123" (6) passes.
    if (rows.zavPassword.size() < 6 || rows.koVrenPassword.size() < 6) {
        std::fprintf(stderr, "Passwords must have at least 6 characters.\n");
        return 2;
    }
    try {
        // On a DbError, CreateShippedDatabase has already removed any file it began, so the
        // message is all that remains.
        lv::CreateShippedDatabase(path, key, rows);
    } catch (const lv::DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("Made %s\n", qPrintable(path));
    return 0;
}
