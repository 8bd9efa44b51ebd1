/*
 * Carries a purchase from request to finish. AddPayment announces it and asks the player,
 * Confirmed settles and signs the outcome and has Keep write it, Deliver tells the observers on a
 * later turn, and FinishTransaction takes it out of the file. Observers, transaction file and
 * catalogue are file-scope state; the last two are loaded on first use and stay in memory until
 * their path is set again or Reset runs. The Purchasing notice is the exception: it is delivered
 * unsigned and is not written.
 */
#include "platform/store/PaymentQueue.h"

#include <algorithm>
#include <cstdio>

#include "platform/alerts/AlertView.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/Application.h"
#include "platform/host/Folders.h"
#include "platform/host/RunLoop.h"
#include "platform/reachability/NetworkReachability.h"
#include "platform/store/StoreSignature.h"

namespace Platform {
namespace {

std::vector<PaymentObserver*> g_observers;
std::optional<TransactionFile> g_file;
std::string g_queuePath;
std::string g_catalogueFile;
std::optional<std::vector<StoreProduct>> g_catalogue;

int64_t NowMilliseconds() { return int64_t(WallClock::SecondsSince1970() * 1000.0); }

// A failed load is held as an empty catalogue, so the file is not tried again until
// SetCatalogueFile or Reset clears it.
const std::vector<StoreProduct>& Catalogue() {
    if (!g_catalogue) g_catalogue = StoreCatalogue::Load(g_catalogueFile.empty() ? StoreCatalogue::DefaultFile : g_catalogueFile);
    return *g_catalogue;
}

// Every call draws a new identifier, so the Purchasing notice and the final transaction of one
// purchase differ in Identifier and are matched by PaymentIdentifier.
StoreTransaction Make(const std::string& product, const std::string& payment, TransactionState state) {
    StoreTransaction t;
    t.Identifier = Uuid::NewString();
    t.ProductIdentifier = product;
    t.PaymentIdentifier = payment;
    t.State = state;
    t.Date = NowMilliseconds();
    return t;
}

}  // namespace

std::string PaymentQueue::Path() { return g_queuePath.empty() ? Folders::Documents() + "/" + TransactionFile::FileName : g_queuePath; }

void PaymentQueue::SetPath(const std::string& path) {
    g_queuePath = path;
    g_file.reset();
}

void PaymentQueue::SetCatalogueFile(const std::string& file) {
    g_catalogueFile = file;
    g_catalogue.reset();
}

TransactionFile& PaymentQueue::File() {
    if (g_file) return *g_file;
    const std::string path = Path();
    if (auto text = AtomicFile::ReadKeptOrLog("Store", path, TransactionFile::MaxFileBytes)) {
        g_file = TransactionFile::Parse(*text);
        if (!g_file) AtomicFile::SetAsideOrLog("Store", path, "not a transaction file");
    }
    // With nothing usable on disk an empty file is put in memory, so later calls skip the disk and
    // the next Keep writes a fresh one.
    if (!g_file) g_file.emplace();
    return *g_file;
}

// Signs the transaction and saves it with the file before anyone hears of it.
bool PaymentQueue::Keep(const StoreTransaction& transaction) {
    TransactionFile& file = File();
    file.Transactions.push_back(transaction);
    // Purchases is the list that restores are made from. A Restored transaction does not enter it,
    // so restoring twice does not double the list.
    if (transaction.State == TransactionState::Purchased) {
        const StoreProduct* product = FindProduct(transaction.ProductIdentifier);
        if (product && !product->Consumable)
            file.Purchases.push_back({transaction.Identifier, transaction.ProductIdentifier, transaction.Date});
    }
    return AtomicFile::WriteOrLog("Store", Path(), file.Serialise(), 0600);
}

// The pointer reaches into the cached catalogue and dangles once SetCatalogueFile or Reset drops
// it. The first of several products with the same identifier wins.
const StoreProduct* PaymentQueue::FindProduct(const std::string& identifier) {
    for (const auto& product : Catalogue())
        if (product.Identifier == identifier) return &product;
    return nullptr;
}

void PaymentQueue::Deliver(std::vector<StoreTransaction> transactions) {
    if (transactions.empty()) return;
    RunLoop::Main().PerformAfter(0, [transactions = std::move(transactions)] {
        // Walks a copy since a callback may add or remove observers, and looks each one up again
        // before the call. With A and B listed, if A removes B, B is skipped; an observer that A
        // adds is not called in this round.
        for (PaymentObserver* observer : std::vector<PaymentObserver*>(g_observers))
            if (std::find(g_observers.begin(), g_observers.end(), observer) != g_observers.end())
                observer->UpdatedTransactions(transactions);
    });
}

void PaymentQueue::AddObserver(PaymentObserver* observer) {
    if (!observer || std::find(g_observers.begin(), g_observers.end(), observer) != g_observers.end()) return;
    g_observers.push_back(observer);
    std::vector<StoreTransaction> unfinished = File().Transactions;
    if (unfinished.empty()) return;
    RunLoop::Main().PerformAfter(0, [observer, unfinished = std::move(unfinished)] {
        if (std::find(g_observers.begin(), g_observers.end(), observer) != g_observers.end())
            observer->UpdatedTransactions(unfinished);
    });
}

void PaymentQueue::RemoveObserver(PaymentObserver* observer) {
    g_observers.erase(std::remove(g_observers.begin(), g_observers.end(), observer), g_observers.end());
}

std::string PaymentQueue::AddPayment(const std::string& productIdentifier) {
    requests_.push_back("payment " + productIdentifier);
    const std::string payment = Uuid::NewString();
    const StoreProduct* found = FindProduct(productIdentifier);
    if (!found) {
        StoreTransaction failed = Make(productIdentifier, payment, TransactionState::Failed);
        failed.Error = "unknown product";
        failed.Signature = StoreSignature::Sign(failed.SignedText());
        Keep(failed);
        Deliver({failed});
        return payment;
    }
    // Copied because the alert can outlive the catalogue that found points into.
    const StoreProduct product = *found;
    Deliver({Make(productIdentifier, payment, TransactionState::Purchasing)});
    AlertView::Alert alert;
    alert.Title = ConfirmTitle;
    alert.Message = "Do you want to buy one " + product.Title + " for " +
                    PriceFormatter::Format(product.Price, product.PriceLocale) + "?";
    alert.Buttons = {CancelButton, BuyButton};
    alert.Done = [product, payment](int button) {
        Application::Shared().FocusGained();
        Confirmed(product, payment, button == 1);
    };
    Application::Shared().FocusLost();
    AlertView::Show(std::move(alert));
    return payment;
}

void PaymentQueue::Confirmed(const StoreProduct& product, const std::string& payment, bool buy) {
    StoreTransaction t = Make(product.Identifier, payment, TransactionState::Purchased);
    // The order of the tests decides the reason given: a cancel wins over a set failure, and a set
    // failure over the network. No answer from GetFlags counts as flags of 0 and so as
    // unreachable.
    if (!buy) {
        t.State = TransactionState::Failed;
        t.Error = "cancelled";
    } else if (failure_) {
        t.State = TransactionState::Failed;
        t.Error = *failure_;
    } else if (!NetworkReachability::GetFlags("store.example.invalid").value_or(0)) {
        t.State = TransactionState::Failed;
        t.Error = "network unreachable";
    }
    t.Signature = StoreSignature::Sign(t.SignedText());
    requests_.push_back((t.State == TransactionState::Purchased ? "purchased " : "failed ") + product.Identifier);
    if (!Keep(t) && t.State == TransactionState::Purchased) {
        // Nothing is charged that cannot be kept until it is finished.
        t.State = TransactionState::Failed;
        t.Error = "cannot keep the transaction";
        // State and Error changed after the first signature, so the transaction is signed anew
        // before delivery.
        t.Signature = StoreSignature::Sign(t.SignedText());
    }
    Deliver({t});
}

void PaymentQueue::FinishTransaction(const StoreTransaction& transaction) {
    requests_.push_back("finish " + transaction.Identifier);
    if (transaction.State == TransactionState::Purchasing) return;
    TransactionFile& file = File();
    auto& list = file.Transactions;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.Identifier == transaction.Identifier; });
    if (found == list.end()) return;
    // Purchases is left alone, so a finished non-consumable can still be restored.
    list.erase(found);
    AtomicFile::WriteOrLog("Store", Path(), file.Serialise(), 0600);
}

void PaymentQueue::RestoreCompletedTransactions() {
    requests_.push_back("restore");
    const std::string restore = Uuid::NewString();
    std::vector<StoreTransaction> restored;
    // Copied: Keep adds to the file.
    const std::vector<StorePurchase> purchases = File().Purchases;
    // The restored transactions share one payment identifier, and each points back to its purchase
    // through OriginalIdentifier. One that cannot be written is left out of the delivery.
    for (const StorePurchase& purchase : purchases) {
        StoreTransaction t = Make(purchase.ProductIdentifier, restore, TransactionState::Restored);
        t.OriginalIdentifier = purchase.Identifier;
        t.Signature = StoreSignature::Sign(t.SignedText());
        if (Keep(t)) restored.push_back(t);
    }
    Deliver(std::move(restored));
    // Queued after the delivery, and also when there was nothing to restore, so an observer
    // waiting for the end still hears of it.
    RunLoop::Main().PerformAfter(0, [] {
        for (PaymentObserver* observer : std::vector<PaymentObserver*>(g_observers))
            if (std::find(g_observers.begin(), g_observers.end(), observer) != g_observers.end())
                observer->RestoreCompletedTransactionsFinished();
    });
}

std::vector<StoreTransaction> PaymentQueue::Transactions() { return File().Transactions; }

void PaymentQueue::RequestProducts(const std::vector<std::string>& identifiers,
                                   std::function<void(std::vector<StoreProduct>)> response) {
    requests_.push_back("products " + std::to_string(identifiers.size()));
    std::vector<StoreProduct> found;
    // Looping over the catalogue rather than the identifiers means that an identifier asked for
    // twice adds nothing and an unknown one is left out.
    for (const auto& product : Catalogue())
        if (std::find(identifiers.begin(), identifiers.end(), product.Identifier) != identifiers.end())
            found.push_back(product);
    RunLoop::Main().PerformAfter(0, [response = std::move(response), found = std::move(found)] {
        if (response) response(found);
    });
}

// The transaction file on disk and the signing key stay. Deliveries already queued still run, but
// find only observers added since.
void PaymentQueue::Reset() {
    g_observers.clear();
    g_file.reset();
    g_queuePath.clear();
    g_catalogueFile.clear();
    g_catalogue.reset();
    canMakePayments_ = true;
    failure_.reset();
    requests_.clear();
}

}  // namespace Platform
