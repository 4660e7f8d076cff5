"""The split folders of scripts/layout/families.txt: reading them and placing a file by its name.

Used by scripts/layout/apply-families (which moves the files) and scripts/check-layout (which
fails on a file at the top of a split folder that does not belong there).
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
RULES_PATH = os.path.join(HERE, 'families.txt')
# The trees that mirror the source folders: tests/<folder>/ and bench/<folder>/.
MIRRORS = ('', 'tests/', 'bench/')
SUFFIXES = ('Test', 'Bench')


class SplitFolder:
    def __init__(self, path):
        self.path = path          # e.g. game/enemy
        self.top = set()          # names that stay at the top
        self.rules = []           # (compiled regex, folder template, line number)
        self.rows = []            # README rows

    def names(self, stem):
        """The name itself, and for a test or benchmark the name of what it covers."""
        names = [stem]
        for suffix in SUFFIXES:
            if stem.endswith(suffix) and len(stem) > len(suffix):
                names.append(stem[:-len(suffix)])
        return names

    def stays(self, stem):
        return any(name in self.top for name in self.names(stem))

    def rule_folder(self, stem):
        """The subfolder the first matching rule gives the name, or None."""
        for regex, template, _ in self.rules:
            match = regex.match(stem)
            if match:
                return match.expand(template)
        return None


def read_families(path=RULES_PATH):
    """The split folders, in the file's order."""
    folders = []
    current = None
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            if line.startswith('row:'):
                if current is None:
                    raise ValueError(f'{path}:{number}: a row outside a [folder] section')
                current.rows.append(line[len('row:'):].strip())
                continue
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if line.startswith('[') and line.endswith(']'):
                current = SplitFolder(line[1:-1].strip().rstrip('/'))
                folders.append(current)
                continue
            if current is None:
                raise ValueError(f'{path}:{number}: a rule outside a [folder] section')
            if line.startswith('top:'):
                current.top.update(line[len('top:'):].split())
                continue
            if '->' not in line:
                raise ValueError(f'{path}:{number}: expected "<regex> -> <folder>"')
            left, right = (part.strip() for part in line.rsplit('->', 1))
            try:
                regex = re.compile(left)
            except re.error as error:
                raise ValueError(f'{path}:{number}: {error}') from error
            if not right or right.startswith('/') or '..' in right.split('/'):
                raise ValueError(f'{path}:{number}: the folder must be a relative path below the split folder')
            current.rules.append((regex, right.strip('/'), number))
    return folders


def split_of(folders, path):
    """(split folder, mirror prefix) when the path stands directly at the top of a split folder
    or of its mirror in tests/ or bench/, else (None, None)."""
    directory = os.path.dirname(path)
    for folder in folders:
        for mirror in MIRRORS:
            if directory == mirror + folder.path:
                return folder, mirror
    return None, None


def stem_of(path):
    return os.path.splitext(os.path.basename(path))[0]
