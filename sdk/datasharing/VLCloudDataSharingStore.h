#pragma once
// The data-sharing store whose medium is one small document, "OriginIdentity", in the publisher's shared cloud
// container. The document holds one shared record as an SDK archive. The store opens the document when it is made
// and counts as ready once that open has finished (on a later run-loop turn, as the platform's open completes),
// whether or not a record was there; it writes the record back when the resolver asks, merges the newest conflict
// version into the current record, and asks the session's resolver for a new resolution when another device has
// changed the document. Only the publisher team's container is used (never a test container). Contents that are
// not an archived record load as no record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/CloudDocument.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/datasharing/VLDataSharing.h"

class VLVelluminDocument : public Platform::CloudDocument {
public:
    explicit VLVelluminDocument(std::string url) : Platform::CloudDocument(std::move(url)) {}
    // The archive of the record (of the null marker when there is none).
    std::string contentsForType() const;
    // YES exactly when the contents held an archived record; otherwise the record is cleared.
    bool loadFromContents(const std::optional<std::string>& contents);
    const std::optional<VLDataSharingData>& dataSharingData() const { return dataSharingData_; }
    void setDataSharingData(std::optional<VLDataSharingData> d) { dataSharingData_ = std::move(d); }

private:
    std::optional<VLDataSharingData> dataSharingData_;
};

class VLCloudDataSharingStore : public VLDataSharingStore {
public:
    static constexpr const char* DocumentName = "OriginIdentity";
    static constexpr const char* ContainerSuffix = ".com.ostrand.velluminstore";

    VLCloudDataSharingStore();
    ~VLCloudDataSharingStore() override;

    std::string className() const override { return "VLCloudDataSharingStore"; }
    std::optional<VLDataSharingData> dataFromStore() override;
    void putDataToStore(const VLDataSharingData& data) override;
    void clearDataFromStore() override;
    bool isReady() override { return doneInitialOpen_; }

    std::optional<std::string> determineBestUbiquityContainer();
    void documentChangedStateNotification();
    void attemptDocumentConflictResolve();
    // Handlers of a metadata query over the container (nothing here makes one; a caller sets it and registers
    // them). When the query finishes, its first result becomes the document's file; with none, the document is
    // created as a new, empty file.
    void metadataQueryDidStart(const Platform::Notification& notification);
    void metadataQueryProgressNotification(const Platform::Notification& notification);
    void metadataQueryDidFinish(const Platform::Notification& notification);
    // The document class is always there on this system, so there is nothing more to do.
    void pushStoreToiCloud(const std::optional<std::string>& url) { (void)url; }

    VLVelluminDocument* _cloudDocument() const { return cloudDocument_.get(); }
    bool _resolvingConflict() const { return resolvingConflict_; }
    uint32_t _currentDocumentState() const { return currentDocumentState_; }
    const std::optional<std::string>& _ubiquityContainerUrl() const { return ubiquityContainerUrl_; }
    const std::optional<std::string>& _cloudFileUrl() const { return cloudFileUrl_; }
    Platform::MetadataQuery* _metadataQuery() const { return metadataQuery_.get(); }
    void set_metadataQuery(std::unique_ptr<Platform::MetadataQuery> query) { metadataQuery_ = std::move(query); }

private:
    void initCloudDocumentWithUrl();
    void save(const char* success, const char* failure, bool withRecord);

    std::optional<std::string> ubiquityContainerUrl_, cloudFileUrl_;
    std::unique_ptr<Platform::MetadataQuery> metadataQuery_;
    bool doneInitialOpen_ = false;
    bool resolvingConflict_ = false;
    std::unique_ptr<VLVelluminDocument> cloudDocument_;
    uint32_t currentDocumentState_ = Platform::DocumentStateClosed;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
