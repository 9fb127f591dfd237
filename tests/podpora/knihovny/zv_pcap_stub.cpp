// A stand-in capture library with the ten libpcap entry points, whose devices
// and packets a test sets up through the zv_stub_* functions.

#include <pcap/pcap.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct StubPacket {
    std::vector<unsigned char> data;
    pcap_pkthdr header{};
};

// zv_stub_add_device fills this by position, so the order of the fields matters.
struct StubDevice {
    std::string name;
    bool opens = true;
    int link_type = 1;
    std::deque<StubPacket> packets;
    bool fail_after_packets = false;
};

// Completes libpcap's opaque pcap_t. The device is held as an index because adding devices can
// reallocate g_devices; it stays valid only until zv_stub_reset empties that list. `current` owns
// the packet last given out by pcap_next_ex, so the caller's pointers last until the next such
// call or the close.
struct pcap {
    std::size_t device = 0;
    StubPacket current;
};

namespace {

// Guards all the state below, since a test may queue packets while another thread reads. It is not
// recursive: no function may call another locking one while holding it.
std::mutex g_mutex;
std::vector<StubDevice> g_devices;
std::string g_listing_error;
bool g_filter_fails = false;
int g_open_handles = 0;
int g_filters_set = 0;
int g_last_snaplen = 0;
// -1 means nothing has been opened yet, as 0 is a real value of the flag.
int g_last_promisc = -1;
int g_last_timeout = 0;
int g_dispatch_limit = 0;
int g_dispatch_calls = 0;

} // namespace

extern "C" {

// Leaves g_open_handles alone, because a handle opened before the reset still lowers the count
// when it is closed. The values of the last open also survive.
void zv_stub_reset()
{
    std::lock_guard guard(g_mutex);
    g_devices.clear();
    g_listing_error.clear();
    g_filter_fails = false;
    g_filters_set = 0;
    g_dispatch_limit = 0;
    g_dispatch_calls = 0;
}

// At most this many packets per pcap_dispatch (0: every queued one), as one
// wake-up of a real device hands over what its buffer held.
void zv_stub_dispatch_limit(int packets)
{
    std::lock_guard guard(g_mutex);
    g_dispatch_limit = packets;
}

// The pcap_dispatch calls that handed over at least one packet.
int zv_stub_dispatch_calls()
{
    std::lock_guard guard(g_mutex);
    return g_dispatch_calls;
}

void zv_stub_add_device(const char* name, int opens, int link_type)
{
    std::lock_guard guard(g_mutex);
    g_devices.push_back(StubDevice{name, opens != 0, link_type, {}, false});
}

void zv_stub_fail_listing(const char* text)
{
    std::lock_guard guard(g_mutex);
    g_listing_error = text;
}

void zv_stub_fail_filter(int fails)
{
    std::lock_guard guard(g_mutex);
    g_filter_fails = fails != 0;
}

// After its queued packets the device answers a read error.
void zv_stub_fail_after_packets(const char* device)
{
    std::lock_guard guard(g_mutex);
    for (auto& d : g_devices) {
        if (d.name == device)
            d.fail_after_packets = true;
    }
}

// Copies `caplen` bytes, so the caller may reuse its buffer. `len` is stored separately: caplen 60
// with len 1500 plays a packet cut by the snapshot length. Every device of that name gets a copy,
// and an unknown name queues nothing.
void zv_stub_queue_packet(const char* device, const unsigned char* data, unsigned caplen, unsigned len, unsigned sec,
                          unsigned usec)
{
    std::lock_guard guard(g_mutex);
    for (auto& d : g_devices) {
        if (d.name != device)
            continue;
        StubPacket packet;
        packet.data.assign(data, data + caplen);
        packet.header.caplen = caplen;
        packet.header.len = len;
        packet.header.ts.tv_sec = sec;
        packet.header.ts.tv_usec = usec;
        d.packets.push_back(std::move(packet));
    }
}

int zv_stub_open_handles()
{
    std::lock_guard guard(g_mutex);
    return g_open_handles;
}

int zv_stub_filters_set()
{
    std::lock_guard guard(g_mutex);
    return g_filters_set;
}

// snapshot length, promiscuous flag and read time-out of the last open.
void zv_stub_last_open(int* snaplen, int* promisc, int* timeout)
{
    std::lock_guard guard(g_mutex);
    *snaplen = g_last_snaplen;
    *promisc = g_last_promisc;
    *timeout = g_last_timeout;
}

int pcap_findalldevs(pcap_if_t** list, char* error)
{
    std::lock_guard guard(g_mutex);
    *list = nullptr;
    // An empty text means that listing succeeds, so a failure can only be set up with a non-empty
    // one.
    if (!g_listing_error.empty()) {
        std::snprintf(error, PCAP_ERRBUF_SIZE, "%s", g_listing_error.c_str());
        return -1;
    }
    // `tail` points at the link to fill next: first the caller's list head, then the `next` of the
    // newest entry. This keeps the order in which devices were added, and calloc's zeroed `next`
    // ends the list. With no devices the result is success and a null list.
    pcap_if_t** tail = list;
    for (const auto& d : g_devices) {
        auto* entry = static_cast<pcap_if_t*>(std::calloc(1, sizeof(pcap_if_t)));
        entry->name = strdup(d.name.c_str());
        *tail = entry;
        tail = &entry->next;
    }
    return 0;
}

void pcap_freealldevs(pcap_if_t* list)
{
    while (list != nullptr) {
        // Read before the entry is freed, as `next` lives inside it. Both frees match the calloc
        // and strdup of pcap_findalldevs.
        pcap_if_t* next = list->next;
        std::free(list->name);
        std::free(list);
        list = next;
    }
}

pcap_t* pcap_open_live(const char* name, int snaplen, int promisc, int timeout, char* error)
{
    std::lock_guard guard(g_mutex);
    // Noted before the lookup, so a failed open is recorded as well.
    g_last_snaplen = snaplen;
    g_last_promisc = promisc;
    g_last_timeout = timeout;
    for (std::size_t i = 0; i < g_devices.size(); ++i) {
        if (g_devices[i].name != name)
            continue;
        if (!g_devices[i].opens) {
            std::snprintf(error, PCAP_ERRBUF_SIZE, "%s: That device is not up", name);
            return nullptr;
        }
        // Counted only on success; pcap_close takes it back, so a test can see whether each handle
        // was closed.
        ++g_open_handles;
        auto* handle = new pcap;
        handle->device = i;
        return handle;
    }
    std::snprintf(error, PCAP_ERRBUF_SIZE, "%s: No such device exists", name);
    return nullptr;
}

int pcap_datalink(pcap_t* handle)
{
    std::lock_guard guard(g_mutex);
    return g_devices[handle->device].link_type;
}

int pcap_compile(pcap_t*, bpf_program* program, const char* expression, int, bpf_u_int32)
{
    std::lock_guard guard(g_mutex);
    // Any expression but exactly "tcp" fails, which makes a changed filter visible to the tests.
    // The empty program set on success owns no memory, so pcap_freecode has nothing to release.
    if (g_filter_fails || std::strcmp(expression, "tcp") != 0)
        return -1;
    program->bf_len = 0;
    program->bf_insns = nullptr;
    return 0;
}

int pcap_setfilter(pcap_t*, bpf_program*)
{
    std::lock_guard guard(g_mutex);
    ++g_filters_set;
    return 0;
}

void pcap_freecode(bpf_program*) {}

// Returns 1 with a packet, 0 when the queue is empty, or PCAP_ERROR when it is empty and the
// device was set to fail. Queued packets thus always come before the error.
int pcap_next_ex(pcap_t* handle, pcap_pkthdr** header, const u_char** data)
{
    {
        std::lock_guard guard(g_mutex);
        auto& device = g_devices[handle->device];
        if (!device.packets.empty()) {
            // Moved into the handle so that the header and data pointers outlive both the queue
            // entry and the lock.
            handle->current = std::move(device.packets.front());
            device.packets.pop_front();
            *header = &handle->current.header;
            *data = handle->current.data.data();
            return 1;
        }
        if (device.fail_after_packets)
            return PCAP_ERROR;
    }
    // Stands in for the read time-out, kept short for the tests.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

// Hands over the smallest of the queue length, a positive `count` and a positive g_dispatch_limit.
// With 5 queued, count 3 and limit 2, one call delivers 2. Packets past the limit stay queued for
// the next call.
int pcap_dispatch(pcap_t* handle, int count, pcap_handler callback, u_char* user)
{
    // Packets are taken out under the lock but delivered after its release, so a callback may
    // itself call the zv_stub_* functions without deadlock. The pointers it receives die with this
    // vector when the call returns.
    std::vector<StubPacket> taken;
    {
        std::lock_guard guard(g_mutex);
        auto& device = g_devices[handle->device];
        std::size_t limit = device.packets.size();
        if (count > 0)
            limit = std::min<std::size_t>(limit, static_cast<std::size_t>(count));
        if (g_dispatch_limit > 0)
            limit = std::min<std::size_t>(limit, static_cast<std::size_t>(g_dispatch_limit));
        for (std::size_t i = 0; i < limit; ++i) {
            taken.push_back(std::move(device.packets.front()));
            device.packets.pop_front();
        }
        // The error waits for a call that finds nothing to take, so the last batch is still
        // delivered.
        if (taken.empty() && device.fail_after_packets)
            return PCAP_ERROR;
        if (!taken.empty())
            ++g_dispatch_calls;
    }
    if (taken.empty()) {
        // Stands in for the read time-out, kept short for the tests.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }
    for (const StubPacket& packet : taken)
        callback(user, &packet.header, packet.data.data());
    return static_cast<int>(taken.size());
}

void pcap_close(pcap_t* handle)
{
    std::lock_guard guard(g_mutex);
    // Lowers the count for any handle, even one whose device a reset has removed, since the device
    // list is not touched here.
    --g_open_handles;
    delete handle;
}

} // extern "C"
