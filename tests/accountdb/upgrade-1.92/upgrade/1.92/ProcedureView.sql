CREATE VIEW V_OperatorNote AS
SELECT n.NoteNo, n.NoteDate, n.Memo, n.Amount, u.UserCode, u.UserName
FROM JBOperatorNote n JOIN JBUser u ON u.UserNo = n.UserNo;
