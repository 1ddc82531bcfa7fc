-- Version 1.92: operator notes, and a priority on internal messages.

CREATE TABLE JBOperatorNote (
    NoteNo          {identity},
    UserNo          VARCHAR(20) NOT NULL REFERENCES JBUser (UserNo),
    NoteDate        {datetime},
    Memo            TEXT,
    Amount          {money}
);

CREATE INDEX IX_JBOperatorNote_User ON JBOperatorNote (UserNo);

ALTER TABLE FZOAInfo ADD COLUMN Priority INTEGER DEFAULT 0;

CREATE VIEW V_OperatorNote AS
SELECT n.NoteNo, n.NoteDate, n.Memo, n.Amount, u.UserCode, u.UserName
FROM JBOperatorNote n JOIN JBUser u ON u.UserNo = n.UserNo;
