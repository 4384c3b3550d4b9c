/*
 * Cuts the byte stream of a connection into frames and has their orders carried out. Bytes go
 * through step(), which starts with a header and then buffers the payload, counts it off unread,
 * or streams it into a transfer; nextFrame() leads back to the header. A running digest check or
 * an unsent reply stops the intake, and bytes already received are put aside for carryOn(). A
 * refusal, a failure or the peer's end of stream closes the session for good.
 */
#include "boot/toollink/ToolLinkSession.h"

#include <algorithm>

#include "base/Utf8.h"

namespace boot {

namespace {

constexpr size_t kLoggedReplyBytes = 50;

}  // namespace

void Session::receive(const char* data, size_t size) {
    if (closed_) return;
    if (!wantsInput()) {
        kept_.append(data, size);
        return;
    }
    take(data, size);
}

// step() stops at the end of a phase, so one block of data may need several turns and may hold
// several frames. The rest is put aside if an order stops the intake, and dropped if it closed the
// session.
void Session::take(const char* data, size_t size) {
    size_t used = 0;
    while (used < size && wantsInput()) used += step(data + used, size - used);
    if (used < size && !closed_) kept_.append(data + used, size - used);
}

void Session::carryOn(size_t& digestBudget) {
    if (check_ && digestBudget > 0) {
        // The min keeps the unsigned budget from wrapping should the check report more bytes than
        // it was given.
        digestBudget -= std::min(digestBudget, check_->step(digestBudget));
        if (check_->outcome() != DigestListCheck::Outcome::checking) {
            // check_ is emptied before the result is handled, because wantsInput() stays false for
            // as long as it is set.
            auto check = std::move(check_);
            outcome(orders_.finishDigestList(*check));
        }
    }
    if (!kept_.empty() && wantsInput()) {
        // Moved to a local first: take() may append the unused rest to kept_, which must not be
        // the string it is reading from. The clear() is needed as a moved-from string has no
        // specified content.
        std::string bytes = std::move(kept_);
        kept_.clear();
        take(bytes.data(), bytes.size());
    }
}

void Session::endOfStream() {
    if (closed_) return;
    // An end between two frames is the normal way to disconnect. With part of a frame or kept
    // bytes at hand it counts as a failure.
    if (!inFrame()) {
        log_(">> 데이터 수신");
        log_("명령 해석 중");
        log_("리시브드 코드 : closed");
        log_("연결 종료\n");
        log_("해더 입력 완료");
        log_("정상 연결 해제.");
        closed_ = true;
        return;
    }
    fail("closed");
}

void Session::fail(const std::string& reason) {
    // The first reason wins; a later failure of a closed session logs nothing.
    if (closed_) return;
    log_("리시브드 코드 : " + reason);
    log_("연결 종료\n");
    closed_ = true;
    transfer_.reset();  // the temporary file goes with it
    check_.reset();
}

void Session::refuse(const std::string& line) {
    log_(line);
    log_("연결 종료\n");
    closed_ = true;
    transfer_.reset();
    check_.reset();
}

// Returns how many bytes it used. No phase takes more than its own share, so the first byte of the
// next frame is left for the next call.
size_t Session::step(const char* data, size_t size) {
    switch (phase_) {
    case Phase::header: {
        size_t n = std::min(kHeaderBytes - frame_.size(), size);
        frame_.append(data, n);
        if (frame_.size() == kHeaderBytes) headerComplete();
        return n;
    }
    case Phase::buffered: {
        size_t n = static_cast<size_t>(std::min<uint64_t>(remaining_, size));
        frame_.append(data, n);
        remaining_ -= n;
        if (remaining_ == 0) payloadComplete();
        return n;
    }
    case Phase::discarded: {
        size_t n = static_cast<size_t>(std::min<uint64_t>(remaining_, size));
        remaining_ -= n;
        if (remaining_ == 0) discardComplete();
        return n;
    }
    case Phase::transfer:
        return stepTransfer(data, size);
    }
    return size;
}

void Session::headerComplete() {
    log_(">> 데이터 수신");
    log_("명령 해석 중");
    log_("해더 입력 완료");
    auto h = parseFrameHeader(frame_);
    if (!h) {
        refuse("잘못된 명령 : size field '" + printable(std::string_view(frame_).substr(kOrderBytes)) + "'");
        return;
    }
    if (h->size > orders_.payloadLimit(h->order)) {
        refuse("잘못된 명령 : " + printable(h->order) + " of " + std::to_string(h->size) + " bytes is too large");
        return;
    }
    // The two 4-byte length fields alone take 8 bytes, so a smaller "tran" cannot be well formed.
    if (h->order == "tran" && h->size < 8) {
        refuse("잘못된 명령 : F + N + 8 > size");
        return;
    }
    log_("ok!");
    header_ = std::move(*h);
    frame_.clear();
    remaining_ = header_.size;
    if (header_.order == "tran") {
        phase_ = Phase::transfer;
        transfer_ = std::make_unique<TransferReceiver>(header_.size, limits_.fileBytes);
    } else if (header_.order == "flst" || header_.order == "ufin") {
        phase_ = Phase::buffered;
        // Without a payload no further byte belongs to this frame, so it is completed now;
        // otherwise the order would wait until the peer sent something else.
        if (remaining_ == 0) payloadComplete();
    } else {
        phase_ = Phase::discarded;  // "PATH" and unknown orders: the payload is not kept
        if (remaining_ == 0) discardComplete();
    }
}

void Session::orderLines() {
    log_(">> 데이터 수신");
    log_("명령 인자 : " + printable(header_.order));
    LinkLog::console("order >> " + printable(header_.order));
}

void Session::payloadComplete() {
    orderLines();
    std::string payload = std::move(frame_);
    // The session is back at the header phase before the order runs and may close it or stop the
    // intake. nextFrame() leaves header_ alone, which is still read below.
    nextFrame();
    if (header_.order == "flst") startCheck(orders_.beginDigestList(payload));
    else outcome(orders_.ufin(payload));
}

void Session::discardComplete() {
    // Any order that headerComplete does not know ends up here too: it is logged as garbage with
    // its size, and the connection stays open.
    orderLines();
    nextFrame();
    if (header_.order == "PATH") reply(orders_.path());
    else log_("가비지 size:" + std::to_string(header_.size));
}

// The lead may arrive in pieces over several calls. Once it is whole, beginTransfer must run
// before any content is fed, as it provides the sink.
size_t Session::stepTransfer(const char* data, size_t size) {
    TransferReceiver& t = *transfer_;
    size_t used = 0;
    if (t.state() == TransferReceiver::State::lead) {
        used = t.feed(data, size);
        if (t.state() == TransferReceiver::State::malformed) {
            refuse("잘못된 명령 : " + t.error());
            return used;
        }
        if (t.state() == TransferReceiver::State::lead) return used;
        orderLines();
        OrderOutcome begun = orders_.beginTransfer(t);
        if (!begun.refusal.empty()) {
            // refuse() destroys the transfer that t refers to, so the method has to leave without
            // touching t again.
            refuse(begun.refusal);
            return used;
        }
    }
    // Called even when no bytes are left: an empty file gets from content to done through this
    // call, with nothing to wait for.
    used += t.feed(data + used, size - used);
    if (t.state() == TransferReceiver::State::done) {
        orders_.finishTransfer(t);
        transfer_.reset();
        nextFrame();
    }
    return used;
}

void Session::startCheck(std::unique_ptr<DigestListCheck> check) {
    // A check that is over at once never enters check_, so it does not stop the intake or wait for
    // carryOn().
    if (check->outcome() == DigestListCheck::Outcome::checking) check_ = std::move(check);
    else outcome(orders_.finishDigestList(*check));
}

void Session::outcome(const OrderOutcome& o) {
    if (!o.refusal.empty()) refuse(o.refusal);
    else if (o.reply) reply(*o.reply);
}

void Session::reply(const Reply& r) {
    std::string size = std::to_string(r.payload.size());
    // The payload is shortened before it is made printable, so a long file list is not converted
    // whole. The second cut then limits the line with its order and size, as in
    // "<<ufin<<6<<finish".
    std::string line = "<<" + r.order + "<<" + size + "<<" + printable(r.payload.substr(0, kLoggedReplyBytes));
    log_(std::string(base::cutUtf8(line, kLoggedReplyBytes)));  // what the panel keeps, whole letters
    // Until sent() has erased these bytes, wantsInput() is false and no further order is taken.
    output_ += encodeFrame(r.order, r.payload);
}

void Session::nextFrame() {
    phase_ = Phase::header;
    frame_.clear();
    remaining_ = 0;
}

}  // namespace boot
