/*
 * Puts yes/no questions, notices and one-line text prompts to the user as modal Qt dialogs titled
 * with the application's name; a call returns once the user has closed its dialog.
 */
#include "ui/Questions.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace zevo {

bool QtQuestions::AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text, QMessageBox::NoButton,
                    parent);
    QPushButton* yes = box.addButton("Да", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Нет", QMessageBox::NoRole);
    // Enter and Esc both land on "Нет", so a question dismissed in haste counts as false.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void QtQuestions::Inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QCoreApplication::applicationName(), text);
}

std::optional<QString> QtQuestions::AskText(QWidget* parent, const QString& label, const QString& preset) {
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, QCoreApplication::applicationName(), label,
                                               QLineEdit::Normal, preset, &accepted);
    // Keeps a cancelled prompt apart from an empty line that was confirmed, which comes back as an
    // empty string.
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

} // namespace zevo
