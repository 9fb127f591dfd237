// A capture library that lacks pcap_next_ex; nothing here is ever called.

#include <pcap/pcap.h>

extern "C" {

int pcap_findalldevs(pcap_if_t**, char*) { return -1; }
void pcap_freealldevs(pcap_if_t*) {}
pcap_t* pcap_open_live(const char*, int, int, int, char*) { return nullptr; }
int pcap_datalink(pcap_t*) { return 1; }
int pcap_compile(pcap_t*, bpf_program*, const char*, int, bpf_u_int32) { return -1; }
int pcap_setfilter(pcap_t*, bpf_program*) { return -1; }
void pcap_freecode(bpf_program*) {}
void pcap_close(pcap_t*) {}

} // extern "C"
