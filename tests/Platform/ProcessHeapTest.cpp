#include "Platform/ProcessHeap.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

using Orzola::Platform::ProcessHeap;

namespace {

constexpr long mebibyte = 1024 * 1024;

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Every page written, so it is resident.
void *touched(void *block, long bytes)
{
    auto *bytesOf = static_cast<volatile char *>(block);
    for (long i = 0; i < bytes; i += 4096)
        bytesOf[i] = 1;
    return block;
}

} // namespace

class ProcessHeapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freedBlocksLeaveTheResidentSize_data()
    {
        QTest::addColumn<long>("blockBytes");
        QTest::newRow("just over the threshold") << 256 * 1024L;
        QTest::newRow("a tile's picture") << 420 * 1024L;
        QTest::newRow("a recipe screen's picture") << 4 * mebibyte;
    }

    void freedBlocksLeaveTheResidentSize()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("Only glibc's own allocator is set up");
#endif
        QFETCH(long, blockBytes);
        ProcessHeap::KeepLargeBlocksMapped();
        // glibc's default would now serve every smaller large block from the heap.
        constexpr long larger = 8 * mebibyte;
        std::free(touched(std::malloc(larger), larger));

        const long before = residentBytes();
        QVERIFY(before > 0);
        constexpr long total = 64 * mebibyte;
        std::vector<void *> blocks;
        for (long allocated = 0; allocated < total; allocated += blockBytes)
            blocks.push_back(touched(std::malloc(blockBytes), blockBytes));
        // The kernel's count can lag behind a moment.
        QTRY_VERIFY_WITH_TIMEOUT(residentBytes() - before > total * 3 / 4, 5000);

        // Every other one: the live ones between keep the freed ones from merging into the end
        // of the heap, which glibc would give back anyway.
        for (std::size_t i = 0; i < blocks.size(); i += 2)
            std::free(std::exchange(blocks[i], nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(residentBytes() - before < total * 3 / 4, 5000);
        for (void *block : blocks)
            std::free(block);
    }
};

QTEST_GUILESS_MAIN(ProcessHeapTest)
#include "ProcessHeapTest.moc"
