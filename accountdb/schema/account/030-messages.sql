-- Internal messages, one row per message and recipient.

CREATE TABLE FZOAInfo (
    OAInfoNo            {identity},
    SendOperaterID      VARCHAR(20) NOT NULL,
    ReceiveOperaterID   VARCHAR(20) NOT NULL,
    SendTime            {datetime},
    SendSubject         VARCHAR(200),
    SendMsg             TEXT,
    Flag                INTEGER DEFAULT 0,
    ReceiveTime         {datetime}
);

CREATE INDEX IX_FZOAInfo_Receive ON FZOAInfo (ReceiveOperaterID, Flag);
