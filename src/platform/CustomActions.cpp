/*
 * Turns the user's stored actions into commands ready to start, and keeps them as compact JSON
 * under one settings key. load and save both leave out incomplete actions, expand fills in the
 * placeholders for one repository, and shown renders a command for reading. expand starts nothing
 * itself: it returns a Command, whose refusal has to be checked before the program is run.
 */
#include "CustomActions.h"
#include "Localization.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace velmara {

namespace {
struct ActionText {
    Q_DECLARE_TR_FUNCTIONS(CustomActions)
};
} // namespace

QStringList CustomAction::placeholders()
{
    return {QStringLiteral("{path}"), QStringLiteral("{name}"), QStringLiteral("{branch}"), QStringLiteral("{remoteURL}")};
}

CustomAction::Command CustomAction::expand(const Context &context) const
{
    // Placeholders are replaced in the arguments only; the program is just trimmed. The command
    // runs in the repository's folder.
    Command command{program.trimmed(), {}, context.path, std::nullopt};
    const QList<std::pair<QString, QString>> values{{QStringLiteral("{path}"), context.path},
                                                    {QStringLiteral("{name}"), context.name},
                                                    {QStringLiteral("{branch}"), context.branch},
                                                    {QStringLiteral("{remoteURL}"), context.remoteURL}};
    for (const QString &argument : arguments) {
        // One pass over the template: a value is never searched again, so a
        // folder named "{remoteURL}" stays that name.
        QString expanded;
        bool substituted = false;
        qsizetype at = 0;
        // With the path "/a/b", "--dir={path}" has its first six characters copied one by one;
        // then the placeholder matches at 6, its value is appended and at moves to 12, the end.
        // Unknown text in braces is copied as it stands.
        while (at < argument.size()) {
            const auto found = std::find_if(values.cbegin(), values.cend(), [&](const auto &pair) {
                return QStringView(argument).sliced(at).startsWith(pair.first);
            });
            if (found == values.cend()) {
                expanded.append(argument.at(at++));
                continue;
            }
            expanded.append(found->second);
            at += found->first.size();
            substituted = true;
        }
        // A value from the repository at the front of an argument could be
        // read by the program as one of its options ("-rf" as a folder name).
        if (substituted && expanded.startsWith(u'-') && !argument.startsWith(u'-')) {
            // A template that itself starts with "-" passes, because that dash is the user's own.
            // The loop goes on, so a later refused argument replaces this message.
            command.refusal = withParticles(ActionText::tr("'%1' 동작을 실행하지 않았습니다: 값 '%2'이(가) '-'로 시작해 프로그램이 옵션으로 읽을 수 있습니다")
                                  .arg(name, expanded));
        }
        command.arguments.append(expanded);
    }
    // Checked last, so a missing program takes precedence over a refused argument.
    if (command.program.isEmpty())
        command.refusal = ActionText::tr("'%1' 동작에 실행할 프로그램이 없습니다. 설정에서 정해 주세요").arg(name);
    return command;
}

QString CustomAction::shown(const QString &program, const QStringList &arguments)
{
    auto quote = [](const QString &word) {
        // An empty word is quoted too, so that it shows as '' and does not disappear.
        if (!word.isEmpty() && !word.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_./:=@%+,{}-]"))))
            return word;
        QString q = word;
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        q.replace(u'\'', QStringLiteral("'\\''"));
        return u'\'' + q + u'\'';
    };
    QStringList words{quote(program)};
    for (const QString &a : arguments)
        words.append(quote(a));
    return words.join(u' ');
}

QList<CustomAction> CustomAction::load(const Settings &settings)
{
    QList<CustomAction> actions;
    // A missing or malformed setting parses to an empty document, and the result is an empty list.
    const QJsonDocument doc = QJsonDocument::fromJson(settings.stringValue(settingsKey).toUtf8());
    for (const QJsonValue &v : doc.array()) {
        // An element that is not an object becomes an empty one, which isComplete then turns away.
        const QJsonObject o = v.toObject();
        CustomAction action;
        action.name = o.value(QStringLiteral("name")).toString();
        action.program = o.value(QStringLiteral("program")).toString();
        for (const QJsonValue &a : o.value(QStringLiteral("arguments")).toArray())
            action.arguments.append(a.toString());
        action.shortcut = o.value(QStringLiteral("shortcut")).toString();
        if (action.isComplete())
            actions.append(action);
    }
    return actions;
}

void CustomAction::save(Settings &settings, const QList<CustomAction> &actions)
{
    QJsonArray array;
    for (const CustomAction &a : actions) {
        if (!a.isComplete())
            continue;
        // Name and program are stored trimmed, the arguments exactly as typed, since spaces in
        // them may matter.
        array.append(QJsonObject{{QStringLiteral("name"), a.name.trimmed()},
                                 {QStringLiteral("program"), a.program.trimmed()},
                                 {QStringLiteral("arguments"), QJsonArray::fromStringList(a.arguments)},
                                 {QStringLiteral("shortcut"), a.shortcut}});
    }
    settings.setValue(settingsKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

} // namespace velmara
