"""Formula lines for the LaTeX check, the same for every run: random formulas of
every construct with operands of TeX specials, non-ASCII text, combining marks,
control and invalid bytes; then each construct nested 50 levels deep."""
import random
import sys

random.seed(16)
ATOMS = ['a', 'x', '12', '3.14', 'ab c', '#', '$', '%', '&', '{', '}', '~', '\\', "'",
         '"', '`', ',', ';', ':', '!', '?', '<', '>', '[', ']', '@', '.', 'αβ', '変数',
         '\u0301x', 'x\u0301', 'x\u0338', '\ufffd', '\u00a0', 'e\u0300\u0301', '\t', '\x01',
         '\x7f', 'é', '€', 'ɐ', '\U0001F600', '\u200b', '\u2028', '\ue000', '\\frac',
         '\\left(', '...', '1.2.3', '$$', '{{', '}}']
NESTINGS = ['(', '-', '|', '(a+', '(a/', '(a^', '(-', 'a^(', '((b+c)/', '(a*', 'a-(', '(é/']


def formula(depth):
    roll = random.random()
    if depth <= 0 or roll < 0.2:
        return random.choice(ATOMS)
    if roll < 0.3:
        return random.choice('-+|_') + formula(depth - 1)
    if roll < 0.45:
        return '(' + formula(depth - 1) + ')'
    if roll < 0.5:
        return random.choice(['', ')', '(', '*', '^', '='])
    return formula(depth - 1) + random.choice('+-*/^=') + formula(depth - 1)


out = sys.stdout.buffer
for _ in range(3000):
    out.write(formula(random.randint(1, 7)).encode('utf-8') + b'\n')
for _ in range(1000):
    raw = bytes(random.randint(1, 255) if random.random() < 0.3
                else random.choice(b'ab1.+-*/^=|_() #$%&{}~\\\'",;:!?<>[]')
                for _ in range(random.randint(1, 40)))
    out.write(raw.replace(b'\n', b'x').replace(b'\r', b'x') + b'\n')
for nesting in NESTINGS:
    for depth in (1, 2, 10, 49, 50):
        out.write((nesting * depth + 'x' + ')' * depth).encode('utf-8') + b'\n')
