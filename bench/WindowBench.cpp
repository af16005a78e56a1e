// Speed of the desktop window on Qt's offscreen platform: Open of the 15-expert, 15-object sample group
// until its report is painted (goal: under 100 ms), and the window's start until it is shown and painted
// (the program's part of the goal of a shown window within 1 s of starting).
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QWindow>

#include "core/LocaleServices.h"
#include "files/CipherKey.h"
#include "ui/About.h"
#include "ui/PathText.h"
#include "ui/Platform.h"
#include "ui/UnitZEVOPairCryAn.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Every open dialog chooses a file of the sample group; nothing is ever saved.
class SampleDialogs final : public zevo::FileDialogs {
public:
    std::optional<QString> ChooseFileToOpen(QWidget*, const zevo::FileDialogRequest&) override {
        return zevo::TextOf(ProgramFolder() / "Groups" / "Energy15" / "AlekseevPair.cry");
    }
    std::optional<QString> ChooseFileToSave(QWidget*, const zevo::FileDialogRequest&) override {
        return std::nullopt;
    }
};

class NoMessages final : public zevo::MessageBoxes {
public:
    void ShowError(QWidget*, const QString& text) override { throw std::runtime_error(text.toStdString()); }
    bool Confirm(QWidget*, const QString& text) override { throw std::runtime_error(text.toStdString()); }
};

struct Desktop {
    std::unique_ptr<zevo::LocaleServices> locale = zevo::CreateLocaleServices("ru_RU");
    SampleDialogs dialogs;
    NoMessages messages;
    zevo::SystemTaskbar taskbar;

    std::unique_ptr<TForm1> NewWindow() {
        return std::make_unique<TForm1>(zevo::WindowServices{.locale = *locale,
                                                             .dialogs = dialogs,
                                                             .messages = messages,
                                                             .taskbar = taskbar,
                                                             .key = zevo::CipherKey(),
                                                             .programFolder = ProgramFolder()});
    }
};

// Handles what the window has queued, painting included.
void ShowPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ShowUntilExposed(TForm1& form) {
    form.show();
    while (form.windowHandle() == nullptr || !form.windowHandle()->isExposed()) {
        ShowPending();
    }
    ShowPending();
}

void BM_WindowOpenGroup(benchmark::State& st) {
    Desktop desktop;
    const std::unique_ptr<TForm1> form = desktop.NewWindow();
    ShowUntilExposed(*form);
    QAction* open = form->findChild<QAction*>("mmOpen");
    QPlainTextEdit* report = form->findChild<QPlainTextEdit*>("meResult");
    for (auto _ : st) {
        open->trigger();
        report->viewport()->repaint();
        ShowPending();
    }
    st.counters["reportLines"] = static_cast<double>(report->blockCount());
}
BENCHMARK(BM_WindowOpenGroup)->Unit(benchmark::kMillisecond);

void BM_WindowStart(benchmark::State& st) {
    Desktop desktop;
    for (auto _ : st) {
        const std::unique_ptr<TForm1> form = desktop.NewWindow();
        auto* about = new TAboutBox(form.get());
        form->SetAboutBox(about);
        ShowUntilExposed(*form);
        st.PauseTiming();
        form->close();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_WindowStart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
