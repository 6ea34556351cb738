"""The character sweep of the LaTeX check: every code point of the ranges below
as an operand alone and among other characters, at the top and 50 levels deep.
  sweep.py lines    the formula lines
  sweep.py expect   for each line, the characters KaTeX must draw in order"""
import sys

RANGES = [(0x00A0, 0x2BFF), (0x3000, 0x30FF), (0xFF01, 0xFF5E), (0x1D400, 0x1D7FF),
          (0x1F300, 0x1F6FF)]
NESTINGS = ['(', '-', '|', '(a+', '(a/', '(a^', '(-', 'a^(', '((b+c)/', '(a*', 'a-(', '(é/']


def cases(char, index):
    """(line, the operand characters it holds in order) for one code point."""
    nesting = NESTINGS[index % len(NESTINGS)]
    yield char, char
    yield 'a+' + char, 'a' + char
    yield 'a+x' + char + 'y', 'ax' + char + 'y'
    yield 'α' + char + 'é/' + char + char, 'α' + char + 'é' + char + char
    yield nesting * 50 + 'x' + char + 'y' + ')' * 50, 'x' + char + 'y'


def main():
    column = {'lines': 0, 'expect': 1}[sys.argv[1]]
    out = sys.stdout.buffer
    index = 0
    for first, last in RANGES:
        for code in range(first, last + 1):
            for case in cases(chr(code), index):
                out.write(case[column].encode('utf-8') + b'\n')
            index += 1


main()
