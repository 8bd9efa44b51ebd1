/*
 * Decides which parts of two sharing records survive and compares them. The UUID pair and the
 * cookie pair are judged apart, so a merged record can hold one side's UUID and the other's
 * cookies. The session token is not stored: merge, comparison and description each read it from
 * the cookies again.
 */
#include "sdk/datasharing/VLDataSharingData.h"

#include <cstdio>

#include "sdk/login/VLCookie.h"

std::optional<std::string> VLDataSharingData::securityTokenFromCookies() const {
    if (!cookies) return std::nullopt;
    // The first cookie that yields a token decides; later ones are not looked at.
    for (const auto& c : *cookies)
        if (auto t = VLCookie::securityToken(c)) return t;
    return std::nullopt;
}

bool VLDataSharingData::mergeWithSharingStore(const VLDataSharingData& other) {
    // 0: no decision; 1: keep this side; 2: take the other side.
    int uuidDecision = 0;
    if (other.uuid && !uuid) {
        uuidDecision = 2;
    } else if (uuid && !other.uuid) {
        uuidDecision = 1;
    } else if (uuid && other.uuid) {
        // The older UUID wins: with 100 here and 200 there, this side stays. Equal times, or none
        // on both sides, leave the decision at 0 even if the UUIDs differ.
        double mine = uuidTimestamp.value_or(0), theirs = other.uuidTimestamp.value_or(0);
        if (uuidTimestamp && !other.uuidTimestamp) uuidDecision = 1;
        else if (!uuidTimestamp && other.uuidTimestamp) uuidDecision = 2;
        else if (mine < theirs) uuidDecision = 1;
        else if (mine > theirs) uuidDecision = 2;
    }
    int cookieDecision = 0;
    auto myToken = securityTokenFromCookies(), theirToken = other.securityTokenFromCookies();
    auto byTime = [&] {
        if (cookieTimestamp && !other.cookieTimestamp) return 1;
        if (!cookieTimestamp && other.cookieTimestamp) return 2;
        if (cookieTimestamp && other.cookieTimestamp) return *other.cookieTimestamp > *cookieTimestamp ? 2 : 1;
        return 0;
    };
    // Having a token beats any timestamp. Times count only when the tokens differ, agree or are
    // both missing, and a tie keeps this side.
    if (theirToken && !myToken)
        cookieDecision = 2;
    else if (myToken && !theirToken)
        cookieDecision = 1;
    else if (myToken && theirToken && *myToken != *theirToken)
        cookieDecision = (other.cookieTimestamp && (!cookieTimestamp || *other.cookieTimestamp > *cookieTimestamp)) ? 2 : 1;
    else
        cookieDecision = byTime();
    // True also comes back when this side simply won, so it does not mean that the record changed.
    if (uuidDecision == 0 && cookieDecision == 0) return false;
    if (uuidDecision == 2) {
        uuid = other.uuid;
        uuidTimestamp = other.uuidTimestamp;
    }
    if (cookieDecision == 2) {
        cookies = other.cookies;
        cookieTimestamp = other.cookieTimestamp;
    }
    return true;
}

bool VLDataSharingData::isEqual(const VLDataSharingData* other) const {
    if (!other) return false;
    if (other == this) return true;
    auto myToken = securityTokenFromCookies(), theirToken = other->securityTokenFromCookies();
    if (uuid.has_value() != other->uuid.has_value() || uuidTimestamp.has_value() != other->uuidTimestamp.has_value() ||
        cookies.has_value() != other->cookies.has_value() || myToken.has_value() != theirToken.has_value())
        return false;
    // Cookies count only by presence and token; cookieTimestamp is not compared.
    return uuid == other->uuid && uuidTimestamp && other->uuidTimestamp && *uuidTimestamp == *other->uuidTimestamp &&
           myToken == theirToken;
}

std::string VLDataSharingData::description() const {
    char times[96];
    std::snprintf(times, sizeof times, "[uuidTime %.3f]\n[cookieTime %.3f]", uuidTimestamp.value_or(0),
                  cookieTimestamp.value_or(0));
    return "VLDataSharingData [uuid " + uuid.value_or("(none)") + "]" + times +
           (securityTokenFromCookies() ? "[secToken <redacted>]" : "[secToken (none)]");
}
