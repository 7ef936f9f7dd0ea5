package com.qovra.commons.crypt;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import corvane.testing.NativeProbe;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** throwRuntimeException, called from a native with the format "%s", as the Java caller sees it. */
class RuntimeExceptionMessageTest {
    private static String repeat(String text, int count) {
        return text.repeat(count);
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        // name | prefix repeated | count | tail | expected prefix count | expected tail
        "short text with percent signs | a | 3 | 100% %d %s %n | 3 | 100% %d %s %n",
        "exactly 8,191 characters | a | 8191 | '' | 8191 | ''",
        "10,000 characters are cut to 8,191 | a | 10000 | '' | 8191 | ''",
        "a two-byte character split by the cut is dropped | a | 8190 | \u00e9\u00e9 | 8190 | ''",
        "a two-byte character that fits stays | a | 8189 | \u00e9\u00e9 | 8189 | \u00e9",
        "a three-byte character split by the cut is dropped | a | 8189 | \u20ac | 8189 | ''",
        "a character outside the basic plane split by the cut is dropped | a | 8188 | \uD83D\uDE00 | 8188 | ''",
    })
    void theMessageReachesJavaWholeOrCutAtACharacterBoundary(String name, String prefix, int count, String tail,
            int expectedCount, String expectedTail) {
        RuntimeException thrown = assertThrows(RuntimeException.class,
                () -> NativeProbe.throwRuntimeException(repeat(prefix, count) + tail));
        assertEquals(RuntimeException.class, thrown.getClass());
        assertEquals(repeat(prefix, expectedCount) + expectedTail, thrown.getMessage());
    }
}
