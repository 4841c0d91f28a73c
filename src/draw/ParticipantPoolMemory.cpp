// The pool's memory: where entries are kept, and the operations that read and add them.

#include "draw/ParticipantPoolImpl.h"

namespace korvani {

namespace pool_detail {

uint64_t g_narrowOffsetLimit = std::numeric_limits<uint32_t>::max();

}  // namespace pool_detail

using pool_detail::g_narrowOffsetLimit;

ParticipantPool::ParticipantPool() : m_impl(new Impl) {}

ParticipantPool::~ParticipantPool() {
    delete m_impl;
}

ParticipantPool::ParticipantPool(ParticipantPool&& other) noexcept : m_impl(other.m_impl) {
    other.m_impl = nullptr;
}

ParticipantPool& ParticipantPool::operator=(ParticipantPool&& other) noexcept {
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

size_t ParticipantPool::Count() const {
    return m_impl == nullptr ? 0 : m_impl->aliveCount;
}

std::string_view ParticipantPool::EntryAt(size_t p) const {
    if (m_impl == nullptr || p >= m_impl->aliveCount) return {};
    return m_impl->Stored(m_impl->FindPresent(p));
}

void ParticipantPool::Append(std::string_view entry) {
    // An entry is never empty: an empty text is not admitted, as an empty line is not.
    if (entry.empty()) return;
    if (m_impl == nullptr) m_impl = new Impl;
    Impl& impl = *m_impl;
    const size_t first = impl.StoredCount();
    if (impl.loading != nullptr) {
        // The unread file lies behind the entries; make room in front of it when the gap is short.
        Impl::Load& load = *impl.loading;
        if (impl.used + entry.size() > load.lineStart) {
            const size_t room = std::max<size_t>(impl.used + entry.size() - load.lineStart, 64 * 1024);
            impl.data.InsertGap(load.lineStart, room);
            load.lineStart += room;
            load.scan += room;
        }
        std::memcpy(impl.data.Data() + impl.used, entry.data(), entry.size());
    } else {
        impl.data.Append(entry);
    }
    impl.used += entry.size();
    if (impl.data.Size() > g_narrowOffsetLimit) impl.MakeWide();
    if (impl.wide) {
        impl.ends64.push_back(impl.used);
    } else {
        impl.ends32.push_back(static_cast<uint32_t>(impl.used));
    }
    impl.AddedFrom(first);
}

void ParticipantPool::Clear() {
    if (m_impl != nullptr) m_impl->Clear();
}

size_t ParticipantPool::MemoryBytes() const {
    if (m_impl == nullptr) return 0;
    const Impl& impl = *m_impl;
    return sizeof(Impl) + impl.data.Held() + HeldBytes(impl.ends32) + HeldBytes(impl.ends64) +
           HeldBytes(impl.alive) + HeldBytes(impl.tree);
}

void ParticipantPool::SetNarrowOffsetLimitForTesting(uint64_t bytes) {
    g_narrowOffsetLimit = bytes == 0 ? std::numeric_limits<uint32_t>::max() : bytes;
}

}  // namespace korvani
