#pragma once

#include "views/common/AskPassDialog.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace velmara::test {

// The window's question answered as a person answers it: `text` typed into
// the field (what is not ASCII arrives as an input method commits it), then
// OK clicked; or Cancel clicked. False when no question came, or it stayed.
inline bool answerAskPass(AskPassPrompter &prompter, const QString &text, bool cancel = false)
{
    if (!QTest::qWaitFor([&] { return prompter.current() && prompter.current()->isVisible(); }, 20000))
        return false;
    AskPassDialog *dialog = prompter.current();
    if (cancel) {
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    } else {
        if (dialog->field()) {
            for (const QChar c : text) {
                if (c.unicode() < 0x80) {
                    QTest::keyClick(dialog->field(), c.toLatin1());
                } else {
                    QInputMethodEvent composed;
                    composed.setCommitString(QString(c));
                    QApplication::sendEvent(dialog->field(), &composed);
                }
            }
        }
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    }
    return QTest::qWaitFor([&] { return prompter.current() != dialog; }, 5000);
}

} // namespace velmara::test
