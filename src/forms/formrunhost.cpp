/*
 * Connects the window to a comparison run. Before a run, static helpers read the paths and options
 * from the fields and check boxes. During the run, apply() sends each RunEvent to a handler that
 * updates the gauge, the animation, the result pane or the window's Paths. After the run returns,
 * announce() shows the outcome. The Done stage sets form_.runDoneTold_, and announce() reads it,
 * so the done notice appears only when announce() comes after that event.
 */
#include "formrunhost.h"

#include "existingreport.h"
#include "ioerrortext.h"
#include "messageboxes.h"
#include "pathstring.h"
#include "runchannel.h"
#include "runsummarytext.h"
#include "textutil.h"
#include "tform1.h"
#include "ui_tform1.h"

namespace {

// The fixed texts are kept as UTF-8 byte strings and turned into QString with fromUtf8 where they
// are used.
const char* const kNoFile1 = "Бестолочь! Файл N 1 НЕ задан !";
const char* const kNoFile2 = "Бестолочь! Файл N 2 НЕ задан !";
const char* const kNoResult = "Бестолочь! Текстовый Файл (результат) НЕ задан !";
const char* const kOpenFailedTail = " НЕ найден, возможно скрыт, только для чтения или системный !";
const char* const kZeroLength = "Один из файлов - НУЛЕВОЙ длины !";
const char* const kDone = "Проснись! Готово ...";

}  // namespace

FormRunHost::FormRunHost(TForm1& form, MessageBoxes& boxes) : form_(form), boxes_(boxes) {}

kvirlon::RunPaths FormRunHost::pathsOf(const TForm1& form) {
    // Each text goes through PathString::toBytes, so the run gets byte strings rather than
    // QStrings.
    return {PathString::toBytes(form.ui_->ComboBox1->currentText()),
            PathString::toBytes(form.ui_->ComboBox2->currentText()),
            PathString::toBytes(form.ui_->Edit1->text())};
}

bool FormRunHost::reportMayBeWritten(const TForm1& form, MessageBoxes& boxes) {
    kvirlon::RunPaths paths = pathsOf(form);
    // Blanks are cut from a copy of the three paths, so the check sees the names the run will use
    // while the fields stay as typed.
    for (std::string* path : {&paths.file1, &paths.file2, &paths.report})
        kvirlon::TextUtil::CutSpaces(*path);
    // Any Kind other than Foreign lets the run go on without asking. The two input paths are
    // passed so that ExistingReport can recognise a report path that names one of them.
    if (kvirlon::ExistingReport::examine(paths.report, {paths.file1, paths.file2}) !=
        kvirlon::ExistingReport::Kind::Foreign)
        return true;
    return boxes.question(QStringLiteral("Файл \"") + PathString::fromBytes(paths.report) +
                          QStringLiteral("\" уже существует и не похож на отчёт этой программы. "
                                         "Заменить его?"));
}

kvirlon::RunOptions FormRunHost::optionsOf(const TForm1& form) {
    kvirlon::RunOptions o;
    // Each box is read at the moment of the call, so ticking a box later does not change options
    // already taken.
    o.rep.ascii = form.ui_->CheckBox1->isChecked();
    o.rep.hex = form.ui_->CheckBox2->isChecked();
    o.rep.dec = form.ui_->CheckBox3->isChecked();
    o.rep.bin = form.ui_->CheckBox4->isChecked();
    o.toPane = form.ui_->CheckBox5->isChecked();
    o.to866 = form.ui_->CheckBox6->isChecked();
    return o;
}

QString FormRunHost::failureText(const kvirlon::RunFailure& failure) {
    using kvirlon::FailureCause;
    using kvirlon::RunFile;
    // The first three causes get the window's own texts; every other cause falls to the default
    // branch.
    switch (failure.cause) {
        case FailureCause::EmptyPath:
            // Input1 and Input2 pick their own texts; any other file, the report included, gets
            // the result-file text.
            return QString::fromUtf8(failure.file == RunFile::Input1   ? kNoFile1
                                     : failure.file == RunFile::Input2 ? kNoFile2
                                                                       : kNoResult);
        case FailureCause::OpenFailed:
            // Any file other than Input1 is worded as file N 2 here.
            return QString::fromUtf8(failure.file == RunFile::Input1 ? "Файл N 1 : "
                                                                     : "Файл N 2 : ") +
                   QLatin1Char('"') + PathString::fromBytes(failure.path) + QLatin1Char('"') +
                   QString::fromUtf8(kOpenFailedTail);
        case FailureCause::ZeroLength:
            return QString::fromUtf8(kZeroLength);
        default: {
            // For example, a failure with errno ENOSPC while writing the report gives "Disk full",
            // then ".\n" and the reportIncomplete line. The same errno on an input file gives
            // "Disk full" alone, because reportIncomplete returns an empty string there.
            QString text = QString::fromStdString(kvirlon::IoErrorText::text(failure));
            const std::string incomplete = kvirlon::RunSummaryText::reportIncomplete(failure);
            if (!incomplete.empty())
                text += QStringLiteral(".\n") + PathString::fromBytes(incomplete);
            return text;
        }
    }
}

void FormRunHost::apply(kvirlon::RunEvent& event) {
    using Kind = kvirlon::RunEvent::Kind;
    // Every handler returns void, so each "return handler(...)" just ends the switch.
    switch (event.kind) {
        case Kind::Stage:
            return stage(event.stage);
        case Kind::PathTaken:
            return pathTaken(event.file, event.text);
        case Kind::CheckFailed:
            return checkFailed(event.failure);
        case Kind::ReportLine:
            return reportLine(event.text);
        case Kind::Differences:
            return differences(event.found, event.rep);
        case Kind::Progress:
            return progress(event.progress);
        case Kind::Checkpoint:
        case Kind::Finished:
            return;
    }
}

void FormRunHost::stage(kvirlon::RunStage stage) {
    using kvirlon::RunStage;
    switch (stage) {
        case RunStage::Started:
            // The pane is cleared only when CheckBox5, the toPane option read by optionsOf, is
            // ticked.
            if (form_.ui_->CheckBox5->isChecked()) form_.ui_->Memo1->clear();
            form_.ui_->Gauge1->show();
            form_.ui_->Gauge1->setProgress(0);
            break;
        case RunStage::Comparing:
            form_.ui_->Animate1->show();
            form_.ui_->Animate1->start();
            break;
        case RunStage::Ended:
            // An aborted run leaves the gauge where it stopped.
            if (!form_.StopRequested()) form_.ui_->Gauge1->setProgress(100);
            // Ended goes on into Failed's step, so both stop and hide the animation.
            [[fallthrough]];
        case RunStage::Failed:
            form_.ui_->Animate1->stop();
            form_.ui_->Animate1->hide();
            break;
        case RunStage::Done:
            boxes_.beep();
            // announce() checks this flag before it shows the done notice.
            form_.runDoneTold_ = true;
            break;
    }
}

void FormRunHost::announce(const kvirlon::CompareSummary& summary) {
    // An aborted run gets only the status line, whether or not Done was told.
    if (summary.outcome == kvirlon::CompareSummary::Outcome::Aborted) {
        form_.showStatus(QString::fromStdString(kvirlon::RunSummaryText::stopped(summary)));
        return;
    }
    // Once the window's close has been granted, the notice closes the
    // moment it would be shown.
    if (!form_.runDoneTold_ || form_.closeGranted()) return;
    QString text = QString::fromUtf8(kDone);
    // Only a Completed outcome adds the found() line; any other outcome that was not aborted shows
    // the done text alone.
    if (summary.outcome == kvirlon::CompareSummary::Outcome::Completed)
        text += QLatin1Char('\n') + QString::fromStdString(kvirlon::RunSummaryText::found(summary));
    boxes_.plainBox(text);
}

void FormRunHost::pathTaken(kvirlon::RunFile file, const std::string& path) {
    switch (file) {
        case kvirlon::RunFile::Input1:
            // Each path is stored as the run reports it, so form_.Paths follows what the run took
            // rather than what the fields hold now.
            form_.Paths.file1 = path;
            break;
        case kvirlon::RunFile::Input2:
            form_.Paths.file2 = path;
            break;
        case kvirlon::RunFile::Report:
            form_.Paths.report = path;
            break;
        case kvirlon::RunFile::None:
            break;
    }
}

void FormRunHost::checkFailed(const kvirlon::RunFailure& failure) {
    // The sound plays before the error box opens.
    boxes_.beep();
    boxes_.errorBox(failureText(failure));
}

void FormRunHost::reportLine(const std::string& line1251) {
    form_.ui_->Memo1->addLine(line1251);
}

void FormRunHost::differences(std::span<const kvirlon::Difference> found,
                              const kvirlon::Representations& rep) {
    form_.ui_->Memo1->addDiffs(found, rep);
}

void FormRunHost::progress(const kvirlon::RunProgress& progress) {
    // While the total is unknown, the gauge is left where it is.
    if (progress.totalKnown) form_.ui_->Gauge1->setProgress(progress.percent());
}
