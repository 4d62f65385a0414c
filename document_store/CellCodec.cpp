// The packed forms of cells and values.
#include "document_store/CellCodec.h"

namespace docstore {

std::size_t cellCount(const zkdata::DoubleTriangle& data) {
    std::size_t nCells = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i)
        nCells += data.Row(i).size();
    return nCells;
}

std::vector<unsigned char> packCells(const zkdata::DoubleTriangle& data) {
    std::vector<unsigned char> vec;
    packCellsInto(data, vec);
    return vec;
}

void packCellsInto(const zkdata::DoubleTriangle& data, std::vector<unsigned char>& vec) {
    packCellSequence(
        cellCount(data),
        [&](auto put) {
            for (int i = 0; i < data.GetOriginCount(); ++i)
                for (const zksysbase::DoubleCell& cell : data.Row(i))
                    put(cell.GetValue(), cell.GetFlag());
        },
        vec);
}

unsigned char* packCellsAt(const zksysbase::DoubleCell* pCells, std::size_t nCells, unsigned char* pOut) {
    const std::size_t nFlagBytes = (nCells + 7) / 8;
    std::memset(pOut, 0, nFlagBytes);
    unsigned char* p = pOut + nFlagBytes;
    for (std::size_t k = 0; k < nCells; ++k)
        p = codec::putCell(pOut, k, pCells[k].GetValue(), pCells[k].GetFlag(), p);
    return p;
}

bool unpackCells(const std::vector<unsigned char>& vecBlob, zkdata::DoubleTriangle& data) {
    return unpackCells(vecBlob.data(), vecBlob.size(), data);
}

bool unpackCellArrays(const unsigned char* pBlob, std::size_t nBytes, std::size_t nCells, double* pValues,
                      unsigned char* pFlags) {
    const std::size_t nFlagBytes = (nCells + 7) / 8;
    if (nBytes < nFlagBytes + nCells)
        return false;
    const unsigned char* p = pBlob + nFlagBytes;
    const unsigned char* const pEnd = pBlob + nBytes;
    for (std::size_t k = 0; k < nCells; ++k) {
        std::uint64_t u = 0;
        for (int nShift = 0;; nShift += 7) {
            if (p == pEnd || nShift > 63)
                return false;
            const unsigned char c = *p++;
            u |= static_cast<std::uint64_t>(c & 0x7f) << nShift;
            if (c < 0x80)
                break;
        }
        if (u == 1) {
            if (pEnd - p < 8)
                return false;
            pValues[k] = readDouble(p);
            p += 8;
        } else if (u & 1) {
            return false;
        } else {
            const std::uint64_t nZigzag = u >> 1;
            const std::uint64_t nMagnitude = nZigzag >> 1;
            pValues[k] = (nZigzag & 1) ? -static_cast<double>(nMagnitude) - 1.0 : static_cast<double>(nMagnitude);
        }
        pFlags[k] = static_cast<unsigned char>((pBlob[k >> 3] >> (k & 7)) & 1);
    }
    return p == pEnd;
}

bool unpackCells(const unsigned char* pBlob, std::size_t nBytes, zkdata::DoubleTriangle& data) {
    const std::size_t nCells = cellCount(data);
    std::vector<double> vecValues(nCells);
    std::vector<unsigned char> vecFlags(nCells);
    if (!unpackCellArrays(pBlob, nBytes, nCells, vecValues.data(), vecFlags.data()))
        return false;
    std::size_t k = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const auto& row = data.Row(i);
        for (long j = row.lowerBound(); j < row.upperEnd(); ++j, ++k)
            data.SetCell(i, static_cast<int>(j), zksysbase::DoubleCell(vecValues[k], vecFlags[k] != 0));
    }
    return true;
}

void appendValues(const std::vector<double>& vecValues, std::vector<unsigned char>& vec) {
    appendValues(vecValues.data(), vecValues.size(), vec);
}

void appendValues(const double* pValues, std::size_t nCount, std::vector<unsigned char>& vec) {
    const std::size_t nAt = vec.size();
    vec.resize(nAt + 8 * nCount);
    packValuesAt(pValues, nCount, vec.data() + nAt);
}

unsigned char* packValuesAt(const double* pValues, std::size_t nCount, unsigned char* pOut) {
    for (std::size_t v = 0; v < nCount; ++v) {
        std::uint64_t nBits;
        std::memcpy(&nBits, &pValues[v], sizeof nBits);
        for (int k = 0; k < 8; ++k)
            *pOut++ = static_cast<unsigned char>(nBits >> (8 * k));
    }
    return pOut;
}

std::vector<unsigned char> packValues(const std::vector<double>& vecValues) {
    std::vector<unsigned char> vec;
    appendValues(vecValues, vec);
    return vec;
}

double readDouble(const unsigned char* p) {
    std::uint64_t nBits = 0;
    for (int k = 0; k < 8; ++k)
        nBits |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    double d;
    std::memcpy(&d, &nBits, sizeof d);
    return d;
}

std::vector<double> unpackValues(const std::vector<unsigned char>& vecBlob) {
    std::vector<double> vec;
    vec.reserve(vecBlob.size() / 8);
    for (std::size_t k = 0; k + 8 <= vecBlob.size(); k += 8)
        vec.push_back(readDouble(vecBlob.data() + k));
    return vec;
}

} // namespace docstore
