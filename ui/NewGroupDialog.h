#pragma once

#include <filesystem>

#include <QDialog>

#include "core/LocaleServices.h"
#include "ui/Platform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zevo {

// "Новая группа": the group's code (its folder's name below Groups) and its objects, one per line. Creating
// writes the folder with its objects.txt, from which the questionnaire takes the objects.
class TNewGroupDialog final : public QDialog {
    Q_OBJECT

public:
    TNewGroupDialog(std::filesystem::path groupsFolder, const LocaleServices& locale, MessageBoxes& messages,
                    QWidget* parent);

    QLineEdit* edCode = nullptr;
    QPlainTextEdit* meObjects = nullptr;
    QLabel* laCount = nullptr;
    QCheckBox* cbTies = nullptr; // "разрешить ответ «равноценны»"
    QPushButton* bbCreate = nullptr;
    QPushButton* bbCancel = nullptr;

    const std::filesystem::path& CreatedFolder() const { return created_; }

public slots:
    void bbCreateClick();

signals:
    void Created(const QString& folder);

private:
    void UpdateCount();

    std::filesystem::path groupsFolder_;
    const LocaleServices& locale_;
    MessageBoxes& messages_;
    std::filesystem::path created_;
};

} // namespace zevo
