// Costs on the paths the tray balloon and the background tick take: reading
// the adapters (after a change), the no-change check and the address texts.
// Reads this machine's adapters; changes nothing.
#include <benchmark/benchmark.h>

#include "network/CAdapterList.h"
#include "network/CIpInfo.h"

static void BM_AdapterListLoad(benchmark::State& state) {
    CAdapterList list;
    for (auto _ : state) {
        list.Clear();
        benchmark::DoNotOptimize(list.Load());
    }
}
BENCHMARK(BM_AdapterListLoad);

static void BM_AddressesUsableWithoutChange(benchmark::State& state) {
    CIpInfo info;
    for (auto _ : state) benchmark::DoNotOptimize(info.AddressesUsable());
}
BENCHMARK(BM_AddressesUsableWithoutChange);

static void BM_LocalIPTextAllWithPhysical(benchmark::State& state) {
    CIpInfo info;
    for (auto _ : state) benchmark::DoNotOptimize(info.GetLocalIPText(true, true));
}
BENCHMARK(BM_LocalIPTextAllWithPhysical);
