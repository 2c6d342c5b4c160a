#!/usr/bin/env python3
"""Compares two texts of Steam's file format token by token and prints each changed value as
"key/key/key: OLD -> NEW", one per line. A value whose new text is a Unix time within two minutes
of now prints as NOW. Exits 1 (printing what differs) when anything but the text between a
value's quotes changed: white space, keys, braces, order, a byte-order mark."""
import re
import sys
import time

TOKEN = re.compile(rb'"((?:\\.|[^"\\])*)"|([{}])|(\s+)|(.)', re.S)


def tokens(data):
    out = []
    for m in TOKEN.finditer(data):
        if m.group(1) is not None:
            out.append(('str', m.group(1)))
        elif m.group(2) is not None:
            out.append(('brace', m.group(2)))
        elif m.group(3) is not None:
            out.append(('space', m.group(3)))
        else:
            out.append(('other', m.group(4)))
    return out


def main():
    old, new = (open(p, 'rb').read() for p in sys.argv[1:3])
    if old.startswith(b'\xef\xbb\xbf') != new.startswith(b'\xef\xbb\xbf'):
        print('byte-order mark changed')
        return 1
    a, b = tokens(old), tokens(new)
    if len(a) != len(b):
        print('token count changed: %d -> %d' % (len(a), len(b)))
        return 1
    path, pending, changes = [], None, []
    for (kind, x), (kind2, y) in zip(a, b):
        if kind != kind2:
            print('token kind changed: %r -> %r' % (x, y))
            return 1
        if kind == 'str':
            if pending is None:
                if x != y:
                    print('key changed: %r -> %r' % (x, y))
                    return 1
                pending = x
            else:
                if x != y:
                    shown = y.decode('utf-8', 'replace')
                    if y.isdigit() and abs(int(y) - time.time()) < 120:
                        shown = 'NOW'
                    changes.append('%s: %s -> %s' % ('/'.join(p.decode('utf-8', 'replace') for p in path + [pending]),
                                                      x.decode('utf-8', 'replace'), shown))
                pending = None
        elif kind == 'brace':
            if x != y:
                print('brace changed')
                return 1
            if x == b'{':
                path.append(pending)
                pending = None
            elif path:
                path.pop()
        elif x != y:
            print('bytes between tokens changed: %r -> %r' % (x, y))
            return 1
    for c in changes:
        print(c)
    return 0


if __name__ == '__main__':
    sys.exit(main())
