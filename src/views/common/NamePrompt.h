#pragma once

#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmara {

// A small window asking for one name: a message, a field, the button that
// takes it and "취소". It deletes itself when closed; the caller connects
// QDialog::accepted and opens it.
struct NamePrompt {
    struct Texts {
        QString objectName;
        QString title;
        QString message;
        QString placeholder;
        QString fieldName; // the field's accessible name
        QString accept;
    };
    static NamePrompt make(QWidget *parent, const Texts &texts);

    QDialog *dialog = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *acceptButton = nullptr;
};

} // namespace velmara
