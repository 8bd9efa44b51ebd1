/*
 * Keeps the shared record in a cloud document and passes changes on to the resolver. Construction
 * finds the container and schedules the open; until that has run, reads give nothing and writes
 * are dropped. Afterwards the document object holds the record in memory, and each accepted change
 * is archived and saved over the file. State notifications drive the rest: a conflict merges the
 * newest version into the held record, and the end of a disabled period reloads the file and asks
 * for a new resolution. The metadata query handlers work beside this path and need a query set
 * first.
 */
#include "sdk/datasharing/VLCloudDataSharingStore.h"

#include "platform/host/RunLoop.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchive.h"
#include "sdk/session/VLPrivateSession.h"

// ---- document ----

std::string VLVelluminDocument::contentsForType() const {
    // With no record the null marker is archived, so a cleared document still has contents. Empty
    // bytes can then only mean that archiving failed.
    std::string bytes = VLArchive::archivedDataWithRootObject(dataSharingData_ ? VLValue(*dataSharingData_) : VLNull);
    if (bytes.empty()) VLRaise("[VLVelluminDocument] didn't manage to create an NSData in contentsForType:");
    return bytes;
}

bool VLVelluminDocument::loadFromContents(const std::optional<std::string>& contents) {
    // The old record goes first, so a load that fails leaves none behind instead of a stale one.
    dataSharingData_.reset();
    if (!contents) {
        VLLog("%s:%d Failed to get any data in contents [data %s]", __func__, __LINE__, "(null)");
    } else {
        auto root = VLArchive::unarchiveObjectWithData(*contents);
        // The archive of a cleared document holds the null marker and ends in the other branch, so
        // it answers false just like unreadable contents.
        if (root && root->get<VLDataSharingData>())
            dataSharingData_ = *root->get<VLDataSharingData>();
        else
            // Another kind of object, or no archive at all: no record (never a crash).
            VLLog("%s:%d Wrong kind of data [data %zu bytes]", __func__, __LINE__, contents->size());
    }
    bool success = dataSharingData_.has_value();
    VLLog("[VLVelluminDocument] loadFromContents [success %d]\n[data %s]", success ? 1 : 0,
          success ? dataSharingData_->description().c_str() : "(null)");
    return success;
}

// ---- store ----

VLCloudDataSharingStore::VLCloudDataSharingStore() { initCloudDocumentWithUrl(); }

VLCloudDataSharingStore::~VLCloudDataSharingStore() {
    *alive_ = false;
    // The observer's handler captures this store by plain pointer and must not be called once the
    // store is gone.
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

std::optional<std::string> VLCloudDataSharingStore::determineBestUbiquityContainer() {
    // Only the publisher team's container: the two test containers are never shared with anything.
    auto url = Platform::CloudContainer::UrlForUbiquityContainerIdentifier(VLBuildKeys::makerTeam().append(ContainerSuffix));
    if (url) VLLog("[VLCloudDataSharingStore] got ubiquity container %s", url->c_str());
    return url;
}

void VLCloudDataSharingStore::initCloudDocumentWithUrl() {
    if (cloudDocument_) VLRaise("[VLCloudDataSharingStore] shouldn't have a cloud doc in initCloudDocument");
    ubiquityContainerUrl_ = determineBestUbiquityContainer();
    // Without a container there is no document and the open is never scheduled, so the store never
    // becomes ready. Reads then give nothing, writes return early, and the resolver stops waiting
    // for it when its startup timer expires.
    if (!ubiquityContainerUrl_) {
        VLLog("%s No ubiquity containers configured for iCloud - please see %s", "Vellumin Error: ",
              (VLServerConfig::pageBase() + "support").c_str());
        return;
    }
    cloudDocument_ = std::make_unique<VLVelluminDocument>(*ubiquityContainerUrl_ + "/" + DocumentName);
    Platform::NotificationCenter::Default().AddObserver(this, Platform::DocumentStateChangedNotification, cloudDocument_.get(),
                                                        [this](const Platform::Notification&) { documentChangedStateNotification(); });
    // The open completes on a later turn, as the platform's does, so the resolver hears that the store is ready.
    std::weak_ptr<bool> alive = alive_;
    // Running this on a later turn lets the constructor return first. The resolver can only
    // observe the store once it has the pointer, so a ready notification posted during
    // construction would reach nobody. The weak pointer expires with the store, which turns the
    // pending call into a no-op.
    Platform::RunLoop::Main().PerformAfter(0, [this, alive] {
        if (alive.expired()) return;
        bool success = cloudDocument_->loadFromContents(cloudDocument_->Open());
        // Set whether or not a record was loaded, and before the post, so that a listener reading
        // the store from its handler finds it open.
        doneInitialOpen_ = true;
        Platform::NotificationCenter::Default().Post(VLDataSharingStoreReadyNotification, this);
        VLLog(success ? "[VLCloudDataSharingStore] Success opening the cloud store"
                      : "[VLCloudDataSharingStore] Unsuccessful opening the cloud store");
    });
}

std::optional<VLDataSharingData> VLCloudDataSharingStore::dataFromStore() {
    // An unfinished open looks the same as a missing record here; isReady() tells the two apart.
    if (!doneInitialOpen_ || !cloudDocument_) return std::nullopt;
    return cloudDocument_->dataSharingData();
}

void VLCloudDataSharingStore::save(const char* success, const char* failure, bool withRecord) {
    // Callers must have checked that the document exists. Its record must already be the new one,
    // since the archive is made from what the document holds at this moment.
    bool ok = cloudDocument_->SaveOverwrite(cloudDocument_->contentsForType());
    std::string record = withRecord && cloudDocument_->dataSharingData() ? cloudDocument_->dataSharingData()->description() : "";
    // Both formats receive the same three arguments in this order: function name, line and record
    // text. That is why the messages for clearing also end in %s, although their record text is
    // empty.
    VLLog(ok ? success : failure, __func__, __LINE__, record.c_str());
    resolvingConflict_ = false;
}

void VLCloudDataSharingStore::putDataToStore(const VLDataSharingData& data) {
    // Each way out of this method ends the conflict state, because conflict resolution finishes by
    // calling it.
    if (!doneInitialOpen_ || !cloudDocument_) {
        resolvingConflict_ = false;
        return;
    }
    const auto& held = cloudDocument_->dataSharingData();
    // A record equal to the held one causes no save, so repeated resolutions with the same outcome
    // leave the file alone.
    if (held && held->isEqual(&data)) {
        resolvingConflict_ = false;
        return;
    }
    cloudDocument_->setDataSharingData(data);
    save("%s:%d [VLCloudDataSharingStore] success saving data to cloud document\n[data %s]",
         "%s:%d [VLCloudDataSharingStore] FAILURE saving data to cloud document\n[data %s]", true);
}

void VLCloudDataSharingStore::clearDataFromStore() {
    if (!doneInitialOpen_ || !cloudDocument_) {
        resolvingConflict_ = false;
        return;
    }
    // The document stays in place and is saved with an archived null marker; the file is not
    // deleted.
    cloudDocument_->setDataSharingData(std::nullopt);
    save("%s:%d [VLCloudDataSharingStore] success clearing data from cloud document%s",
         "%s:%d [VLCloudDataSharingStore] FAILURE clearing data from cloud document%s", false);
}

void VLCloudDataSharingStore::documentChangedStateNotification() {
    uint32_t state = cloudDocument_->State();
    VLLog("[VLCloudDataSharingStore] documentChangedStateNotification: with [state %d]", int(state));
    // The state is a set of flags, so a conflict is tested by its bit and is noticed even when
    // other flags are set too.
    if (state & Platform::DocumentStateInConflict) {
        VLLog("[VLCloudDataSharingStore] Detected a conflict, attempting resolve...");
        attemptDocumentConflictResolve();
    }
    // Only the step from exactly EditingDisabled to exactly Normal counts as an update from
    // elsewhere. Normal followed by Normal does nothing here.
    if (currentDocumentState_ == Platform::DocumentStateEditingDisabled && state == Platform::DocumentStateNormal) {
        VLLog("[VLCloudDataSharingStore] Detected an update elsewhere, doing a re-merge...");
        // Recorded before the merge because resolving may save the document and so change its
        // state again. A notification arriving meanwhile would otherwise still see EditingDisabled
        // and start a second merge.
        currentDocumentState_ = state;
        // What another device wrote is read again before the resolver merges it.
        cloudDocument_->loadFromContents(cloudDocument_->Open());
        if (VLPrivateSession* session = VLPrivateSession::sharedInstance())
            if (VLDataSharing* sharing = session->_dataSharing()) sharing->resolveDssImplementations();
    }
    // Read afresh, as the conflict handling or the merge above may have moved the document to
    // another state.
    currentDocumentState_ = cloudDocument_->State();
}

void VLCloudDataSharingStore::attemptDocumentConflictResolve() {
    resolvingConflict_ = true;
    auto versions = cloudDocument_->UnresolvedConflictVersions();
    std::vector<std::unique_ptr<VLVelluminDocument>> documents;
    const Platform::FileVersion* latest = nullptr;
    size_t latestIndex = 0;
    std::string listed;
    for (size_t i = 0; i < versions.size(); ++i) {
        documents.push_back(std::make_unique<VLVelluminDocument>(versions[i].Url));
        listed += (listed.empty() ? "" : ", ") + versions[i].Url;
        // The strict comparison keeps the first of several versions with equal dates. With dates
        // 10, 30 and 30 the second is chosen, and latestIndex 1 finds its document, since both
        // lists grow in step.
        if (!latest || versions[i].ModificationDate > latest->ModificationDate) {
            latest = &versions[i];
            latestIndex = i;
        }
    }
    VLLog("[VLCloudDataSharingStore] attemptDocumentConflictResolve\n[versions %s]\n[documents %zu]", listed.c_str(),
          documents.size());
    VLLog("[VLCloudDataSharingStore] latest version is %s", latest ? latest->Url.c_str() : "(null)");
    if (!latest) {
        resolvingConflict_ = false;
        return;
    }
    VLVelluminDocument& incoming = *documents[latestIndex];
    if (!incoming.loadFromContents(incoming.Open())) return;  // unresolved until the next state change
    VLLog("[VLCloudDataSharingStore] Merging incoming conflict data in attemptDocumentConflictResolve\n[incomingData %s]",
          incoming.dataSharingData()->description().c_str());
    // A copy, so the merged result can be compared with the record as it was before the merge.
    // Without a current record the merge starts from a default one.
    const auto current = cloudDocument_->dataSharingData();
    VLDataSharingData merged = current ? *current : VLDataSharingData{};
    merged.mergeWithSharingStore(*incoming.dataSharingData());
    std::string keep = latest->Url;
    // The other versions are dropped only now, after the chosen one has been read and merged in
    // memory. A version that could not be loaded returns above and leaves them all in place.
    cloudDocument_->RemoveOtherVersions(keep);
    cloudDocument_->MarkVersionsResolved();
    // When there was no current record this test fails, and the merged one goes on to be written.
    if (current && merged.isEqual(&*current)) {
        VLLog("[VLCloudDataSharingStore] Didn't write back any data on conflict as it's the same");
        resolvingConflict_ = false;
        return;
    }
    VLLog("[VLCloudDataSharingStore] Initiating write back of data to cloud as we've merged some stuff...");
    putDataToStore(merged);
}

// ---- metadata query ----

namespace {
// Formats a notification's dictionary for the log, as in {count = 3, done = YES}, and calls itself
// for nested dictionaries.
template <typename Map>
std::string InfoText(const Map& info) {
    std::string text;
    for (const auto& [key, value] : info) {
        std::string v = std::visit(
            [](const auto& x) -> std::string {
                using T = std::decay_t<decltype(x)>;
                // Bool needs its own case ahead of the last one, where std::to_string would
                // promote it and print 1 or 0.
                if constexpr (std::is_same_v<T, std::string>) return x;
                else if constexpr (std::is_same_v<T, bool>) return x ? "YES" : "NO";
                else if constexpr (std::is_same_v<T, std::shared_ptr<const Platform::NotificationDictionary>>)
                    return x ? InfoText(*x) : "{}";
                else return std::to_string(x);
            },
            value);
        text += (text.empty() ? "" : ", ") + key + " = " + v;
    }
    return "{" + text + "}";
}
std::string InfoText(const Platform::Notification& n) { return InfoText(n.UserInfo); }
}  // namespace

void VLCloudDataSharingStore::metadataQueryDidStart(const Platform::Notification& n) {
    VLLog("[VLCloudDataSharingStore] metadataQueryDidStart [info %s]", InfoText(n).c_str());
}

void VLCloudDataSharingStore::metadataQueryProgressNotification(const Platform::Notification& n) {
    VLLog("[VLCloudDataSharingStore] metadataQueryProgressNotification [info %s]", InfoText(n).c_str());
}

void VLCloudDataSharingStore::metadataQueryDidFinish(const Platform::Notification&) {
    if (!metadataQuery_) VLRaise("[VLCloudDataSharingStore] no self.metadataQuery in metadataQueryDidFinish:");
    const auto& results = metadataQuery_->Results();
    VLLog("[VLCloudDataSharingStore] metadataQueryDidFinish [query %p][resultCount %d]", static_cast<void*>(metadataQuery_.get()),
          int(results.size()));
    // Updates stay off while the results are used and a file may be created, and must be switched
    // on again at the end.
    metadataQuery_->DisableUpdates();
    if (!results.empty()) {
        if (results.front().empty()) {
            VLLog("[VLDataSharing] metadataQueryDidFinish expecting NSURL in query results");
        } else {
            VLLog("[VLCloudDataSharingStore] metadataQueryDidFinish [result %s]", results.front().c_str());
            cloudFileUrl_ = results.front();
        }
    } else if (ubiquityContainerUrl_) {
        // A new document has no record, so the file starts with an archived null marker. The
        // store's own document object is not touched.
        VLVelluminDocument fresh(*ubiquityContainerUrl_ + "/" + DocumentName);
        if (fresh.SaveOverwrite(fresh.contentsForType()))
            VLLog("%s:%d [VLCloudDataSharingStore] success creating new file", __func__, __LINE__);
        else
            VLLog("%s:%d [VLCloudDataSharingStore] unable to create new file [desc %s]", __func__, __LINE__, fresh.FileUrl().c_str());
    }
    metadataQuery_->EnableUpdates();
}
