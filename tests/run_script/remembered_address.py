"""The service address that scripts/run.sh keeps for later starts, saved and put back by the
tests that start run.sh with an address of their own."""

import os


class RememberedAddress:
    """The service address that scripts/run.sh keeps in the build folder, as it was at creation;
    `restore()` puts it back (or removes the one a test left)."""

    def __init__(self, repo):
        self.path = os.path.join(repo, "build", "service-address")
        self.saved = None
        if os.path.exists(self.path):
            with open(self.path) as f:
                self.saved = f.read()

    def restore(self):
        if self.saved is None:
            if os.path.exists(self.path):
                os.remove(self.path)
        else:
            with open(self.path, "w") as f:
                f.write(self.saved)
