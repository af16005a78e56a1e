#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace zevo {

// The questions the data-collection commands put to the user, behind a seam that tests replace.
class Questions {
public:
    virtual ~Questions() = default;
    // True when the user answers "Да".
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // Tells the user that something was done; returns when it has been read.
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // A line of text the user types, starting from `preset`; nothing when the user cancels.
    virtual std::optional<QString> AskText(QWidget* parent, const QString& label, const QString& preset) = 0;
};

class QtQuestions final : public Questions {
public:
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Inform(QWidget* parent, const QString& text) override;
    std::optional<QString> AskText(QWidget* parent, const QString& label, const QString& preset) override;
};

} // namespace zevo
