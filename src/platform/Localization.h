#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace velmara {

// Korean texts are the keys and the defaults; an English table is loaded
// when English comes first among the user's languages.
class Localization
{
public:
    // Picks "ko" or "en" from preferred languages, first supported one wins;
    // Korean when none is.
    static QString chooseLanguage(const QStringList &preferred);
    static QStringList preferredLanguages();
    // Installs the translators for the chosen language; returns it. The
    // language chosen in the settings ("AppleLanguages") comes before the desktop's.
    static QString install(QCoreApplication &app, const QStringList &chosen = {});
    // One text in the chosen language while no application object exists
    // yet (a failure while the window's platform starts).
    static QString translateEarly(const char *context, const char *source, const QStringList &chosen = {});
    // BCP 47 name of the locale dates are written in.
    static QString localeName();
};

// A Korean particle after a word that is only known when the text is put
// together ("%1은(는)") takes the form the word's last syllable wants:
// 은/는, 이/가, 을/를, 과/와, 으로/로. Latin letters and digits are read as
// a Korean speaker reads them aloud (main이, a.txt는, 3을); a word ending in
// anything else keeps both forms. Texts without such a pair (the English
// table) come back as they were.
QString withParticles(const QString &text);

} // namespace velmara
