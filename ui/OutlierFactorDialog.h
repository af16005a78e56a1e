#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;

namespace zevo {
class DecimalSpinEdit;

// The rules of every outlier factor field: a decimal from 1 to 3 in steps of 0.01, shown with two
// decimals; text that is no number counts as 1, a value outside the range becomes the nearer limit.
void SetOutlierFactorRules(DecimalSpinEdit& field);

// "Анализ → Коэффициент выбросов…": asks for the outlier factor in a field of the same rules as the
// window's own, which the counts or group box may cover.
class TOutlierFactorDialog final : public QDialog {
    Q_OBJECT

public:
    explicit TOutlierFactorDialog(double factor, QWidget* parent = nullptr);

    // The factor as the field reads it, typed text that was not yet taken included.
    double Factor() const;

    QLabel* laFactor = nullptr;
    DecimalSpinEdit* seFactor = nullptr;
    QDialogButtonBox* bbButtons = nullptr;
};

} // namespace zevo
