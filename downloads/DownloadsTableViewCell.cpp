/*
 * Draws one download as a table row and turns taps on its two buttons into delegate calls. make
 * builds the cell and adds its six subviews to the content view. setDownloadItem1 maps the item's
 * status to a Row of flags (bar shown, each button shown and selected) plus a status text, then
 * applies them all in one place; setIconImageForDownloadItem sets the icon on its own. A button's
 * selected state carries its second meaning (Restart, Resume), and the tap handlers flip it before
 * calling the delegate, so the row changes at once rather than waiting for the next redraw from
 * the item.
 */
#include "downloads/DownloadsTableViewCell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/ProgressView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// A count below zero is one not known yet (nothing received before the first answer) or one a
// hostile list file holds: no size shown is negative.
std::string bytes(std::int64_t count) {
    // Clamping first means the converter never sees a negative count: -1 is shown as the string
    // for 0 bytes.
    return FileManager::convertBytesToString(std::max<std::int64_t>(count, 0));
}

// A negative total marks a size the server has not given; such rows show no "of total" part and no
// progress bar.
bool isTotalKnown(const DownloadItem& item) {
    return item.totalBytes() >= 0;
}

// "… (rate/sec, 2m 5s)": the time left at the present rate; nothing when it is under a second
// or cannot be told (no rate yet).
std::optional<std::string> downloadingText(const DownloadItem& item) {
    const std::string current = bytes(item.currentBytes());
    // The rate is a double and is cut to whole bytes per second before formatting, so 512.9 B/s
    // shows as 512.
    const std::string rate = bytes(static_cast<std::int64_t>(item.downloadRate()));
    // With no known total there is nothing to divide, so only the received size and the rate are
    // shown.
    if (!isTotalKnown(item)) return fnd::formatString("%@ (%@/sec)", {current, rate});
    const std::string total = bytes(item.totalBytes());
    // Written as a negated comparison so a zero, negative or NaN rate all take this branch and are
    // never used as a divisor below.
    if (!(item.downloadRate() > 0))
        return fnd::formatString("%@ of %@ (%@/sec)", {current, total, rate});
    // Seconds left are rounded up by adding one: 750,000 bytes left at 5,000 B/s gives 150 + 1 =
    // 151.
    const double left =
        static_cast<double>(item.totalBytes() - item.currentBytes()) / item.downloadRate() + 1;
    // Negated so a NaN result also ends here; the caller then leaves the status label's old text
    // in place.
    if (!(left >= 1)) return std::nullopt;
    // Capped at the int32 maximum before the cast, so a huge estimate cannot overflow the integer
    // conversion.
    const auto secs = static_cast<std::int64_t>(
        std::min(left, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    // 151 seconds has 31 left over, so it reads "2m 31s".
    if (secs >= 60 && secs % 60 >= 1)
        return fnd::formatString("%@ of %@ (%@/sec, %dm %ds)",
                                 {current, total, rate, secs / 60, secs % 60});
    // A whole number of minutes such as 120 seconds reads "2m", with no "0s".
    if (secs >= 60)
        return fnd::formatString("%@ of %@ (%@/sec, %dm)", {current, total, rate, secs / 60});
    // Under a minute, for example 42 seconds, only seconds are shown.
    return fnd::formatString("%@ of %@ (%@/sec, %ds)", {current, total, rate, secs});
}

}  // namespace

// The constructor only builds the subviews; they become visible once make adds each of them to
// contentView. PrivateTag is a private type, so only members of the class can call the public
// constructor.
std::shared_ptr<DownloadsTableViewCell> DownloadsTableViewCell::make() {
    auto cell = std::make_shared<DownloadsTableViewCell>(PrivateTag{});
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             cell->iconImageView_, cell->fileNameLabel_, cell->statusLabel_, cell->stopButton_,
             cell->pauseButton_, cell->progressBar_})
        cell->contentView()->addSubview(view);
    return cell;
}

// Frames are fixed points for a row about 60 points tall: the icon sits on the left, the labels
// and the bar at x 48, and the pause and stop buttons at x 250 and 284.
DownloadsTableViewCell::DownloadsTableViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      iconImageView_(std::make_shared<ui::ImageView>(ui::Rect{{8, 14}, {32, 32}})),
      fileNameLabel_(std::make_shared<ui::Label>(ui::Rect{{48, 4}, {200, 20}})),
      statusLabel_(std::make_shared<ui::Label>(ui::Rect{{48, 24}, {200, 16}})),
      stopButton_(
          std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{284, 14}, {32, 32}})),
      pauseButton_(
          std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{250, 14}, {32, 32}})),
      progressBar_(std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::Bar)) {
    progressBar_->setFrame({{48, 46}, {200, 9}});
    statusLabel_->setFont(ui::Font::systemFontOfSize(12));
    // Each button gets a second title for the selected state, so toggling selected is what
    // switches Stop to Restart and Pause to Resume.
    stopButton_->setTitleForState("Stop", ui::kControlStateNormal);
    stopButton_->setTitleForState("Restart", ui::kControlStateSelected);
    pauseButton_->setTitleForState("Pause", ui::kControlStateNormal);
    pauseButton_->setTitleForState("Resume", ui::kControlStateSelected);
    // The actions capture this, so they must not outlive the cell, which owns the buttons that
    // hold them.
    stopButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { stopButtonTapped(); }, ui::kControlEventTouchUpInside);
    pauseButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { pauseButtonTapped(); }, ui::kControlEventTouchUpInside);
}

void DownloadsTableViewCell::setDownloadItem1(const std::shared_ptr<DownloadItem>& item) {
    downloadItem_ = item;
    // A null item clears the whole row. The controller passes null for a row being deleted and for
    // a row index beyond the list.
    if (!item) {
        progressBar_->setHidden(true);
        stopButton_->setHidden(true);
        pauseButton_->setHidden(true);
        iconImageView_->setImage(nullptr);
        fileNameLabel_->setText("");
        statusLabel_->setText("");
        return;
    }
    const DownloadStatus status = item->downloadStatus();
    // Only a completed download shows its full name; every other status shows it without the
    // extension, so "movie.mp4" reads "movie".
    const std::string& name = item->fileItem()->name();
    // A running download shows its final name.
    fileNameLabel_->setText(
        status == DownloadStatus::Completed ? name : fnd::stringByDeletingPathExtension(name));
    progressBar_->setProgress(item->progress());
    const std::string current = bytes(item->currentBytes());
    const std::string total = bytes(item->totalBytes());
    const bool totalKnown = isTotalKnown(*item);

    // Progress bar shown, stop and pause buttons shown and selected, status text.
    struct Row {
        bool bar, stopShown, stopSelected, pauseShown, pauseSelected;
        std::optional<std::string> text;
    };
    // This default stays in effect only for New, whose case just breaks: Stop shown, Pause
    // selected but hidden, "Status Unknown" text.
    Row row{false, true, false, false, true, ui::localizedString("Status Unknown")};
    switch (status) {
        case DownloadStatus::Starting:
            row = {false, true,
                   false, false,
                   false, fnd::formatString("%@ Download", {ui::localizedString("Starting")})};
            break;
        case DownloadStatus::Downloading:
            // downloadingText may return nullopt, and the label then keeps whatever it showed
            // before.
            row = {totalKnown, true, false, true, false, downloadingText(*item)};
            break;
        case DownloadStatus::Restarting:
            row = {false, true,
                   false, false,
                   false, fnd::formatString("%@ Download", {ui::localizedString("Restarting")})};
            break;
        case DownloadStatus::Paused:
            row = {totalKnown,
                   true,
                   false,
                   true,
                   true,
                   totalKnown ? fnd::formatString("%@ of %@ (Paused)", {current, total})
                              : fnd::formatString("%@ (Paused)", {current})};
            break;
        case DownloadStatus::Resuming: {
            const std::string resuming = ui::localizedString("Resuming");
            row = {totalKnown,
                   true,
                   false,
                   true,
                   false,
                   totalKnown
                       ? fnd::formatString("%@ of %@ (%@ Download)", {current, total, resuming})
                       : fnd::formatString("%@ (%@ Download)", {current, resuming})};
            break;
        }
        // A cancelled row shows Stop already selected, so its title reads Restart and a tap
        // restarts the download.
        case DownloadStatus::Cancelled:
            row = {false, true,
                   true,  false,
                   true,  fnd::formatString("Download %@", {ui::localizedString("Cancelled")})};
            break;
        case DownloadStatus::Failed: {
            const std::string error = ui::localizedString("Error Occurred");
            row = {false,
                   true,
                   true,
                   true,
                   true,
                   totalKnown ? fnd::formatString("%@ of %@ (%@)", {current, total, error})
                              : fnd::formatString("%@ (%@)", {current, error})};
            break;
        }
        case DownloadStatus::Completed:
            // The size received is the only text; both buttons are hidden.
            row = {false, false, true, false, true, fnd::formatString("%@", {current})};
            break;
        case DownloadStatus::WaitingToStart:
        case DownloadStatus::WaitingToResume:
            row = {false, true, false, false, true, std::string("Waiting in Queue")};
            break;
        case DownloadStatus::New:
            break;
    }
    progressBar_->setHidden(!row.bar);
    stopButton_->setHidden(!row.stopShown);
    stopButton_->setSelected(row.stopSelected);
    // Pause is shown only when the status allows it and the item reports it can resume.
    pauseButton_->setHidden(!row.pauseShown || !item->canResumeFlag());
    pauseButton_->setSelected(row.pauseSelected);
    // An empty optional leaves the label untouched rather than blanking it.
    if (row.text) statusLabel_->setText(*row.text);
}

void DownloadsTableViewCell::setIconImageForDownloadItem(
    const std::shared_ptr<DownloadItem>& item) {
    downloadItem_ = item;
    iconImageView_->setImage(
        item ? FileManager::sharedInstance().getIconImageForFileType(item->fileItem()->type())
             : nullptr);
}

// A selected stop button means the row is stopped. Tapping it restarts the download and brings
// back an unselected Pause. Otherwise it stops the download and hides Pause until the restart.
void DownloadsTableViewCell::stopButtonTapped() {
    if (stopButton_->selected()) {
        stopButton_->setSelected(false);
        pauseButton_->setHidden(false);
        pauseButton_->setSelected(false);
        if (delegate_) delegate_->startButtonTappedForDownloadsTableViewCell(*this);
    } else {
        stopButton_->setSelected(true);
        pauseButton_->setHidden(true);
        if (delegate_) delegate_->stopButtonTappedForDownloadsTableViewCell(*this);
    }
}

void DownloadsTableViewCell::pauseButtonTapped() {
    // Selected means paused, so a tap asks the delegate to resume; unselected asks it to pause.
    // The delegate is optional, and the flip still happens without one.
    if (pauseButton_->selected()) {
        pauseButton_->setSelected(false);
        if (delegate_) delegate_->resumeButtonTappedForDownloadsTableViewCell(*this);
    } else {
        pauseButton_->setSelected(true);
        if (delegate_) delegate_->pauseButtonTappedForDownloadsTableViewCell(*this);
    }
}

}  // namespace corvanella
