// Reed-Solomon codes as their standards define them, with arithmetic that shares nothing with the correctors' tables,
// and random damage to their words.
#pragma once

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ecc/galois_field.h"
#include "ecc/reed_solomon.h"

namespace NSZentrova {

using Word = std::vector<int>;

struct ReferenceCode {
    const GaloisField& field;
    int size;
    int polynomial;  // 0 for a prime field
    int firstRoot;

    int Times(int a, int b) const {
        if (polynomial == 0) return a * b % size;
        int product = 0;
        // Multiplies bit by bit: a doubles while b halves, and a doubled value that reaches size
        // is brought back by the polynomial. With size 16 and polynomial 19, 9 times 2 takes a to
        // 18 ^ 19 = 1 and gives 1.
        for (; b != 0; b /= 2, a = 2 * a < size ? 2 * a : (2 * a) ^ polynomial) product ^= b % 2 * a;
        return product;
    }
    int Minus(int a, int b) const { return polynomial == 0 ? (a - b + size) % size : a ^ b; }

    Word Encode(Word data, int checkCount) const {
        // Multiplies out (x - root) for checkCount successive roots, highest power first. Modulo
        // 929 with 3 as the first root, two checks give {1, 926} and then {1, 917, 27}, which is
        // x² - 12x + 27.
        Word generator{1};
        for (int root = firstRoot; std::ssize(generator) <= checkCount; root = Times(root, polynomial == 0 ? 3 : 2)) {
            generator.push_back(0);
            // Runs downwards so that generator[i - 1] still holds its value from before this root.
            for (size_t i = generator.size() - 1; i > 0; --i)
                generator[i] = Minus(generator[i], Times(generator[i - 1], root));
        }
        Word rest = data;
        rest.resize(data.size() + checkCount);
        // Long division by the generator: rest[i] is the quotient's digit as it stands, because
        // the leading coefficient is 1. Its own place is not cleared, since the checks come from
        // the places after the data.
        for (size_t i = 0; i < data.size(); ++i)
            for (int j = 1; j <= checkCount; ++j) rest[i + j] = Minus(rest[i + j], Times(generator[j], rest[i]));
        // Appending the negated remainder makes the whole word divisible by the generator.
        for (size_t i = data.size(); i < rest.size(); ++i) data.push_back(Minus(0, rest[i]));
        return data;
    }

    bool IsCodeword(const Word& word, int checkCount) const {
        return word == Encode({word.begin(), word.end() - checkCount}, checkCount);
    }
};

inline const ReferenceCode kPdf417Code{GaloisField::PDF417_FIELD_929, 929, 0, 3};
inline const ReferenceCode kDotCodeCode{GaloisField::DOTCODE_FIELD_113, 113, 0, 3};

// Corrects a word in place, its last `checkCount` symbols being checks and kErasure marking unread ones; true when it
// did. A corrector that fails leaves the word alone.
using CorrectInPlace = std::function<bool(std::span<int> word, int checkCount)>;

// What a corrector promises: within its capacity it restores the word sent, and beyond it either gives some codeword
// or leaves the word alone.
struct Corrector {
    std::string_view name;
    const ReferenceCode& code;
    CorrectInPlace correct;
    int erasureCost = 1;  // in check symbols; an error costs two
    // Lowers the most erasures tried by one: eight checks at a cost of one then allow seven.
    bool keepsACheckFromErasures = false;
};

class RandomDamage {
public:
    int Between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    Word Codeword(const ReferenceCode& code, int length, int checkCount) {
        Word data(length - checkCount);
        for (int& symbol : data) symbol = Between(0, code.size - 1);
        return code.Encode(data, checkCount);
    }

    // Errors take the first of the shuffled places and erasures the next ones, so they never share
    // a symbol; together they must not outnumber the word.
    Word Damaged(const ReferenceCode& code, Word word, int errors, int erasures) {
        Word places(word.size());
        std::iota(places.begin(), places.end(), 0);
        std::shuffle(places.begin(), places.end(), random_);
        // The amount subtracted is never zero, so each error really changes its symbol.
        for (int i = 0; i < errors; ++i) word[places[i]] = code.Minus(word[places[i]], Between(1, code.size - 1));
        for (int i = 0; i < erasures; ++i) word[places[errors + i]] = kErasure;
        return word;
    }

private:
    std::mt19937 random_{1};
};

inline void ExpectKeepsItsPromise(const Corrector& corrector, int trials) {
    const ReferenceCode& code = corrector.code;
    RandomDamage damage;
    for (int trial = 0; trial < trials; ++trial) {
        const int length = damage.Between(3, std::min(code.size - 1, 60));
        const int checks = damage.Between(2, std::min(length - 1, 12));
        const Word sent = damage.Codeword(code, length, checks);

        const int mostErasures = checks / corrector.erasureCost - (corrector.keepsACheckFromErasures ? 1 : 0);
        const int erasures = damage.Between(0, std::min(mostErasures, length));
        // With ten checks, four erasures at a cost of one leave room for (10 - 4) / 2 = 3 errors.
        // Even trials use all of that room.
        const int capacity = (checks - corrector.erasureCost * erasures) / 2;
        Word word = damage.Damaged(code, sent, trial % 2 == 0 ? capacity : damage.Between(0, capacity), erasures);
        ASSERT_TRUE(corrector.correct(word, checks)) << corrector.name << " trial " << trial;
        ASSERT_EQ(word, sent) << corrector.name << " trial " << trial;

        const int moreErasures = damage.Between(0, std::min(checks + 1, length - 1));
        // One error more than the capacity, so 4 for the same ten checks and four erasures; none
        // are needed where the erasures alone cost too much.
        const int fewestErrors = std::max((checks - corrector.erasureCost * moreErasures) / 2 + 1, 0);
        const int tooMany = damage.Between(std::min(fewestErrors, length - moreErasures), length - moreErasures);
        const Word received = damage.Damaged(code, sent, tooMany, moreErasures);
        // The corrector works in place, so a copy is kept to show that a failure changed nothing.
        word = received;
        if (corrector.correct(word, checks))
            ASSERT_TRUE(code.IsCodeword(word, checks)) << corrector.name << " trial " << trial;
        else
            ASSERT_EQ(word, received) << corrector.name << " trial " << trial;
    }
}

}  // namespace NSZentrova
