/*
 * Carries out the orders that a session has taken off the wire, as work on the writable folder and
 * calls to the host, and hands back a reply, nothing, or a refusal line that closes the
 * connection. A digest list sets how many files are wanted and restarts the stored count; the
 * transfers that follow raise that count and report progress against it; "ufin" then runs the
 * scene. Transfers and digest lists come as begin and finish pairs, with the content or the digest
 * steps fed in between by the session.
 */
#include "boot/toollink/ToolLinkOrders.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "boot/toollink/ToolLinkFrame.h"
#include "boot/toollink/ToolLinkPaths.h"
#include "vm/module/ModulePath.h"
#include "vm/values/TextUtils.h"

namespace boot {

namespace {

constexpr uint64_t kMaxFieldNumber = 9999;  // what 4 decimal bytes hold

// After a cut the search goes on from the same position, so "a.hbc/b.hbc" becomes "a/b". The part
// must not be empty: an empty match erases nothing and the loop would not end.
std::string withoutEvery(std::string text, std::string_view part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

// The 4-byte start line of "ufin": blanks only, or a minus sign before the digits, mean line 1.
std::optional<uint32_t> parseStartLine(std::string_view field) {
    size_t first = field.find_first_not_of(" \t");
    if (first == std::string_view::npos) return 1;
    if (field[first] != '-') return parseFieldNumber(field);
    std::string_view digits = field.substr(first + 1);
    // The character right after the minus must be a digit, so "-" and "--5" are refused here. The
    // number itself is checked for form and then dropped.
    if (digits.empty() || digits[0] < '0' || digits[0] > '9' || !parseFieldNumber(digits)) return std::nullopt;
    return 1;
}

// An empty folder gives the bare leaf: putting a slash before it would turn a relative path into
// an absolute one.
std::string joined(const std::string& folder, const std::string& leaf) {
    if (folder.empty()) return leaf;
    return folder.back() == '/' ? folder + leaf : folder + "/" + leaf;
}

}  // namespace

uint64_t Orders::payloadLimit(std::string_view order) const {
    // A "tran" payload is two 4-byte lengths, a folder, a name and the content, so it may exceed
    // the file limit by 8 + 2 * 9999 = 20006 bytes. With short names that leaves room for too much
    // content, which is why TransferReceiver checks the content size again.
    if (order == "tran") return limits_.fileBytes + 8 + 2 * kMaxFieldNumber;
    if (order == "flst") return limits_.listBytes;
    return limits_.otherBytes;
}

OrderOutcome Orders::beginTransfer(TransferReceiver& transfer) {
    std::string reason;
    auto folder = toolPathComponents(transfer.folder(), ToolPathKind::folder, reason);
    if (!folder) return {std::nullopt, "잘못된 경로 : " + reason + ": " + printable(transfer.folder())};
    if (!isPlainFileName(transfer.name())) return {std::nullopt, "잘못된 경로 : bad file name: " + printable(transfer.name())};
    // This text is for the log, the host and the later failure line. The file is created through
    // the folder's descriptor below, not through this path.
    std::string folderPath = host_.writableFolder;
    for (const std::string& c : *folder) folderPath = joined(folderPath, c);
    std::string path = joined(folderPath, transfer.name());
    log_(printable(path));

    OpenedInside dir = openFolderInside(host_.writableFolder, *folder, true);
    if (dir.status == OpenStatus::symlink)
        return {std::nullopt, "잘못된 경로 : symbolic link on the way: " + printable(transfer.folder())};
    std::string failure;
    if (dir.status != OpenStatus::opened) {
        LinkLog::console("Failed fileUtil:createDirectory " + printable(folderPath));
        failure = "folder cannot be made";
    } else {
        auto sink = IncomingFile::create(std::move(dir.fd), transfer.name(), failure);
        transfer.setSink(std::move(sink));
    }
    // Set on success and failure alike, since finishTransfer needs the path and the reason for its
    // log line.
    transfer.setTarget(std::move(path), std::move(failure));
    return {};
}

void Orders::finishTransfer(TransferReceiver& transfer) {
    // The module is dropped by its name without the extension, before the commit and whatever the
    // commit's result.
    if (host_.dropModule) host_.dropModule(vm::StripExtension(transfer.name()));
    std::optional<std::string> error;
    if (auto sink = transfer.takeSink()) {
        UniqueFd replaced;
        error = sink->commit(replaced);
        // add() ignores an empty descriptor, so this needs no test of whether commit() filled it.
        retired_.add(std::move(replaced));
    }
    else error = transfer.failure().empty() ? std::string("not written") : transfer.failure();
    if (error) log_("파일 저장 실패 : " + printable(transfer.path()) + " : " + *error);
    else ++stored_;
    if (host_.progress) {
        // With 3 stored of 4 requested this gives 75. A fifth file would give 125, which the clamp
        // brings down to 100; a push that no list asked for counts as 100 once a file is stored.
        double percent = requested_ > 0 ? 100.0 * stored_ / requested_ : (stored_ > 0 ? 100.0 : 0.0);
        host_.progress(std::clamp(percent, 0.0, 100.0));
    }
}

// The check may be over already when it is returned. Even then the caller has to pass it to
// finishDigestList, which makes the reply and resets the counts.
std::unique_ptr<DigestListCheck> Orders::beginDigestList(std::string_view payload) {
    if (host_.rebuildRemoteScreen) host_.rebuildRemoteScreen();
    auto check = std::make_unique<DigestListCheck>(host_.writableFolder, payload);
    if (check->outcome() == DigestListCheck::Outcome::done && !check->problem().empty())
        log_("파일 목록 오류 : " + check->problem());
    return check;
}

OrderOutcome Orders::finishDigestList(const DigestListCheck& check) {
    for (const std::string& why : check.refusedPaths()) log_("잘못된 경로 : " + why);
    stored_ = 0;
    requested_ = static_cast<int>(check.needed().size());
    nlohmann::json list = check.needed();
    // The replace handler puts a substitute character for bytes that are not valid UTF-8; by
    // default dump() would throw on such a file name.
    return {Reply{"ulst", list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}, {}};
}

OrderOutcome Orders::ufin(std::string_view payload) {
    if (payload.size() < 4) return {std::nullopt, "잘못된 명령 : ufin without a start line"};
    auto line = parseStartLine(payload.substr(0, 4));
    if (!line) return {std::nullopt, "잘못된 명령 : start line is not a number"};
    std::string_view scene = payload.substr(4);
    std::string modulePath = withoutEvery(std::string(scene), ".hbc");
    // Tested after the cut, because cutting can join what stood apart: "..hbc." becomes "..". The
    // string tested is the one that runScene gets.
    if (!vm::isSafeModulePath(modulePath)) return {std::nullopt, "잘못된 경로 : scene " + printable(scene)};
    log_("업데이트 완료!");
    log_("startLine=" + std::to_string(*line));
    log_(std::string(43, '='));
    log_("씬 실행 " + printable(scene));
    if (host_.runScene) host_.runScene(modulePath, static_cast<int>(*line));
    return {Reply{"ufin", "finish"}, {}};
}

}  // namespace boot
