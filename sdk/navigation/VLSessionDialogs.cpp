#include "sdk/navigation/VLSessionDialogs.h"

#include "sdk/data/VLJson.h"

#include <utility>

#include "platform/host/RunLoop.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/navigation/VLModalPopupController.h"
#include "sdk/navigation/VLModalViewController.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/views/VLToolkitWindow.h"

namespace VLSessionDialogs {

namespace {

// The theme's dialog dictionary as a page description, as the theme's own builders make it.
std::shared_ptr<VLUIDescription> pageOf(const VLDialogDescription& description) {
    auto page = std::make_shared<VLUIDescription>(std::string(), 10000, 0);
    page->set_mainDataDictionary(std::make_shared<VLJson>(VLValueJson::toJson(VLValue(description))));
    return page;
}

class SessionDialog : public ::VLModalViewController, public VLPageUI::VLModalViewDelegate {
public:
    explicit SessionDialog(::VLModalViewDelegate* delegate) : delegate_(delegate) {}
    ~SessionDialog() override {
        *alive_ = false;
        if (!dialog_) return;
        // The delegate goes first, so taking the view down cannot report into an object that is
        // being destroyed.
        dialog_->setDelegate(nullptr);
        dialog_->removeViewFromSuperview();
        // Let go from inside the dialog's own report: the dialog goes once that call has returned.
        if (reporting_) {
            // Shared ownership keeps the closure copyable, which a captured unique_ptr would not;
            // the dialog is destroyed when the run loop drops the closure.
            std::shared_ptr<VLPageUI::VLModalViewController> gone(std::move(dialog_));
            Platform::RunLoop::Main().PerformAfter(0, [gone] {});
        }
    }
    void modalViewController(VLPageUI::VLModalViewController*, const std::string& buttonId) override {
        if (!delegate_) return;
        std::shared_ptr<bool> alive = alive_;
        reporting_ = true;
        delegate_->modalViewController(this, buttonId);  // the session may let go of this stand-in here
        if (*alive) reporting_ = false;
    }
    void removeViewFromSuperview() override {
        if (dialog_) dialog_->removeViewFromSuperview();
    }

    std::unique_ptr<VLPageUI::VLModalViewController> dialog_;

private:
    ::VLModalViewDelegate* delegate_;
    bool reporting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SessionPopup : public ::VLModalPopupController, public VLPageUI::VLModalPopupObserver {
public:
    explicit SessionPopup(::VLModalPopupObserver* observer) : observer_(observer) {}
    // A popup that has already gone no longer locks, and one that reported its end was unlinked by
    // modalPopupFinished, so neither is taken down again.
    ~SessionPopup() override {
        if (auto host = host_.lock()) host->takeDown();
        if (auto popup = popup_.lock()) popup->takeDown();
    }
    void modalPopupFinished(std::shared_ptr<VLPageUI::VLModalPopupController>) override {
        // Both links are dropped before the observer is told, because the observer may destroy
        // this object and its destructor would otherwise take down a popup that has just finished.
        host_.reset();
        popup_.reset();
        // The session releases this stand-in in its handler: nothing is touched after it.
        if (auto* observer = std::exchange(observer_, nullptr)) observer->modalPopupFinished(this);
    }

    std::weak_ptr<VLPageUI::VLModalPopupController> popup_;
    std::weak_ptr<VLPageUI::VLWorkaroundController> host_;

private:
    ::VLModalPopupObserver* observer_;
};

}  // namespace

std::unique_ptr<VLModalViewController> makeDialog(const VLDialogParameters& p) {
    Platform::UI::View* parent = VLToolkitWindow::viewOf(p.parentView);
    if (!parent) {
        VLLog("[VLModalViewController] no window to lay the dialog on");
        return nullptr;
    }
    auto dialog = VLPageUI::VLModalViewController::create(pageOf(p.uiDescription), parent, p.workarounds, p.fullScreen, p.inPopover);
    if (!dialog) return nullptr;
    auto standIn = std::make_unique<SessionDialog>(p.delegate);
    dialog->setDelegate(standIn.get());
    standIn->dialog_ = std::move(dialog);
    return standIn;
}

std::unique_ptr<VLModalPopupController> makePopup(const VLPopupParameters& p) {
    Platform::UI::View* parent = VLToolkitWindow::viewOf(p.parentView);
    if (!parent) {
        VLLog("[VLModalPopupController] no window to lay the popup on");
        return nullptr;
    }
    auto standIn = std::make_unique<SessionPopup>(p.observer);
    if (p.workaroundController) {
        standIn->host_ = VLPageUI::VLWorkaroundController::create(parent, pageOf(p.uiDescription), p.workarounds, standIn.get());
    } else {
        auto popup = VLPageUI::VLModalPopupController::create(pageOf(p.uiDescription), parent, p.workarounds, standIn.get());
        if (!popup) return nullptr;
        standIn->popup_ = popup;
    }
    return standIn;
}

void install() {
    auto& services = VLSessionServices::current();
    services.makeDialog = makeDialog;
    services.makePopup = makePopup;
}

}  // namespace VLSessionDialogs
