-- From 1.9: the notes table, then the message priority; unread messages become urgent.
CREATE TABLE JBOperatorNote (
    NoteNo          {identity},
    UserNo          VARCHAR(20) NOT NULL REFERENCES JBUser (UserNo),
    NoteDate        {datetime},
    Memo            TEXT,
    Amount          {money}
);
CREATE INDEX IX_JBOperatorNote_User ON JBOperatorNote (UserNo);
GO
ALTER TABLE FZOAInfo ADD COLUMN Priority INTEGER DEFAULT 0;
UPDATE FZOAInfo SET Priority = 1 WHERE Flag = 0;
go
