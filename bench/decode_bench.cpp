// Decoding a download into grid rows, up to a full receive buffer (1,024,000 bytes:
// 51,199 tester records, or about 247,000 survey points). Each iteration builds the
// rows (one QStringList per row in the list the grid takes) and frees them again.
// Four sizes each, to show the cost grows linearly.
#include "link/DecodeGridLayouts.h"
#include "link/DecodeRecordingBox.h"
#include "link/DecodeSensorRecords.h"
#include "link/DecodeSurvey.h"

#include "support/SimGenQt.h"

#include <benchmark/benchmark.h>

namespace {

using SimGenQt::aliasesOf;
using SimGenQt::bytesOf;

// Times `decode` over `bytes`; `expectedRows` < 0 skips the row-count check.
template <class Fn>
void decodeLoop(benchmark::State& state, const QByteArray& bytes, qsizetype expectedRows,
                Fn decode) {
    qsizetype rows = 0;
    for (auto _ : state) {
        Decode::Result r = decode();
        rows = r.rows.size();
        benchmark::DoNotOptimize(r.rows.data());
    }
    if (expectedRows >= 0 && rows != expectedRows)
        state.SkipWithError("row count differs from the generated answer");
    state.counters["rows"] = double(rows);
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * rows);
}

// A tester answer of `records` records; the largest fills the buffer exactly.
const simgen::Answer& testerAnswer(int records) {
    static std::map<int, simgen::Answer> cache;
    auto it = cache.find(records);
    if (it == cache.end()) {
        simgen::Answer a = simgen::sensorAnswer(1234, records);
        if (records == 51199)
            a.bytes.resize(size_t(Decode::kDownloadBufferCapacity), 0x00);
        it = cache.emplace(records, std::move(a)).first;
    }
    return it->second;
}

void BM_TesterAnswer(benchmark::State& state) {
    const auto& a = testerAnswer(int(state.range(0)));
    const QByteArray bytes = bytesOf(a.bytes);
    const Decode::AliasMap aliases = aliasesOf(a.aliases);
    decodeLoop(state, bytes, qsizetype(a.rows.size()),
               [&] { return Decode::decodeSensorRecords(bytes, aliases); });
}
BENCHMARK(BM_TesterAnswer)
    ->Arg(6400)
    ->Arg(12800)
    ->Arg(25600)
    ->Arg(51199)
    ->Unit(benchmark::kMillisecond);

// Back-to-back surveys of 119 points, cut to `size` bytes (the last one decodes
// with its missing bytes as 0, as a cut answer does).
QByteArray surveyBytes(qsizetype size) {
    simgen::Rng rng(99);
    simgen::Bytes out;
    while (qsizetype(out.size()) < size) {
        simgen::Survey s;
        s.holeNumber = rng.below(1000000);
        s.holeDepth = 600;
        for (int k = 0; k < 119; ++k)
            s.points.push_back(
                {std::uint16_t(rng.between(0, 5000)), std::uint16_t(rng.between(0, 5000))});
        simgen::Bytes b = simgen::encodeSurvey(s, 0xFF);
        b.pop_back();
        out.insert(out.end(), b.begin(), b.end());
    }
    out.resize(size_t(size));
    return bytesOf(out);
}

void surveyBench(benchmark::State& state, const char16_t* probe) {
    const QByteArray bytes = surveyBytes(state.range(0));
    const Decode::AliasMap holes{{"051203", "测孔一"}};
    const Decode::SurveyOptions options{QString::fromUtf16(probe), "2", 2025};
    decodeLoop(state, bytes, -1, [&] { return Decode::decodeSurveys(bytes, holes, options); });
}

void BM_SurveyAnswerSliding(benchmark::State& state) {
    surveyBench(state, Decode::kSlidingProbe);
}
void BM_SurveyAnswerRuler(benchmark::State& state) {
    surveyBench(state, Decode::kEmbeddedRuler);
}
BENCHMARK(BM_SurveyAnswerSliding)
    ->Arg(256000)
    ->Arg(512000)
    ->Arg(768000)
    ->Arg(1024000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyAnswerRuler)
    ->Arg(256000)
    ->Arg(512000)
    ->Arg(768000)
    ->Arg(1024000)
    ->Unit(benchmark::kMillisecond);

// Recording-box answers up to the field capacity (80,000 fields).
void BM_RecordingBoxAnswer(benchmark::State& state) {
    const simgen::Answer a = simgen::boxAnswer(5, int(state.range(0)));
    const QByteArray bytes = bytesOf(a.bytes);
    const Decode::AliasMap aliases = aliasesOf(a.aliases);
    decodeLoop(state, bytes, qsizetype(a.rows.size()),
               [&] { return Decode::decodeRecordingBoxAnswer(bytes, aliases); });
}
BENCHMARK(BM_RecordingBoxAnswer)
    ->Arg(1666)
    ->Arg(3333)
    ->Arg(6666)
    ->Arg(13333)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
