#!/usr/bin/env python3
"""UnitySafety.py finds each clash planted in tests/fixtures/unity and nothing of what is safe in one unit."""
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import UnitySafety  # noqa: E402

FIXTURES = os.path.join(here, "fixtures", "unity")


class UnitySafetyTest(unittest.TestCase):
    def faults(self):
        paths = [os.path.join(FIXTURES, n) for n in ("FirstSource.cpp", "SecondSource.cpp")]
        return UnitySafety.check("sample", paths, FIXTURES)

    def test_each_planted_clash_is_found_and_nothing_else(self):
        found = self.faults()
        expected = [
            "FirstSource.cpp has 'using namespace std' at namespace scope (Sample::Parts)",
            "both define the macro SQUARE",
            "both define 'beginsWith' in Sample::Parts (function; function)",
            "both define 'Cache' in Sample::Parts (type; type)",
            "both define 'Fast' in Sample::Parts (enumerator; variable)",
            "both define 'g_count' in Sample::Parts (variable; function)",
            "both define 'Limit' in Sample::Parts (variable; variable)",
        ]
        for fault in expected:
            with self.subTest(fault=fault):
                self.assertTrue(any(fault in f for f in found), f"missing: {fault}\nfound:\n" + "\n".join(found))
        # The same macro twice, the same alias twice, a directive in a function, an external pointer to constant
        # text and the same name in other namespaces are safe in one unit.
        self.assertEqual(len(found), len(expected), "\n".join(found))

    def test_the_tree_layout_exempts_only_test_programs_from_the_directive_rule(self):
        paths = [os.path.join(FIXTURES, "FirstSource.cpp")]
        self.assertTrue(UnitySafety.check("sample", paths, FIXTURES))
        self.assertEqual(UnitySafety.check("sample", paths, os.path.dirname(here)), [])


if __name__ == "__main__":
    unittest.main()
