#pragma once

#include <filesystem>

#include <QWidget>

#include "charts/ChartData.h"
#include "charts/ChartScene.h"

class QLabel;
class QPushButton;

namespace zevo {

class FileDialogs;
class MessageBoxes;

// Paints one kind of chart laid out for its own size, so that resizing lays the chart out anew
// rather than stretching it.
class ChartCanvas final : public QWidget {
    Q_OBJECT

public:
    ChartCanvas(ChartKind kind, QWidget* parent = nullptr);

    void SetData(const ChartData& data);
    // The chart at the canvas's current size.
    ChartScene Scene() const;
    QSize sizeHint() const override { return {800, 600}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartKind kind_;
    ChartData data_;
};

// A window of its own (not modal, resizable) with one chart and the commands to save it as PNG or SVG
// and to copy it to the clipboard.
class ChartWindow final : public QWidget {
    Q_OBJECT

public:
    ChartWindow(ChartKind kind, FileDialogs& dialogs, MessageBoxes& messages,
                std::filesystem::path saveFolder, QWidget* parent);

    ChartKind Kind() const { return kind_; }
    // Shows the chart of these figures; the title names the chart and the group.
    void SetData(const ChartData& data);
    ChartCanvas* Canvas() const { return canvas_; }

    QPushButton* SaveButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QLabel* laStatus = nullptr; // says what Copy and Save did

public slots:
    // "Сохранить как…": PNG or SVG by the chosen name's extension (PNG when it has neither).
    void SaveAs();
    // "Копировать": the chart as a picture on the clipboard.
    void Copy();

private:
    ChartKind kind_;
    FileDialogs& dialogs_;
    MessageBoxes& messages_;
    std::filesystem::path saveFolder_;
    std::string groupCode_;
    ChartCanvas* canvas_ = nullptr;
};

} // namespace zevo
